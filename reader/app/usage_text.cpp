#include "reader/app/usage_text.h"

namespace tavro {

std::string VersionText() { return std::string("tavro ") + TAVRO_VERSION + "\n"; }

std::string UsageText() {
  return "Usage: tavro [OPTION...] [PACKET...]\n"
         "An offline mail reader for QWK packets from bulletin-board systems.\n"
         "\n"
         "Options (each written with \"-\" or \"/\" in front; only the character after it\n"
         "counts):\n"
         "  -x           for this run, forget the saved places of the main window and\n"
         "               of the BBS list and use the default ones\n"
         "  -2           reading windows open without the slider bar (kept when the\n"
         "               options are saved)\n"
         "  -h, --help   print this text and exit\n"
         "  --version    print the version and exit\n"
         "\n"
         "Packets:\n"
         "  PACKET       a QWK packet file: it is copied into the inbound directory and\n"
         "               unpacked, with the questions \"Unpack QWK packet...\" asks. An\n"
         "               argument naming an existing file is a packet, even when it\n"
         "               starts with \"/\". Several are unpacked one after the other.\n"
         "\n"
         "One tavro runs per home: a later start on the same home hands its packets to\n"
         "the running one, which comes forward, and ends at once.\n"
         "\n"
         "Environment:\n"
         "  TAVRO_HOME     the reader's home directory, holding its profile tavro.ini,\n"
         "                 the address book and one directory per BBS\n"
         "  XDG_DATA_HOME  without TAVRO_HOME the home is $XDG_DATA_HOME/tavro, else\n"
         "                 ~/.local/share/tavro (HOME)\n"
         "  VISUAL, EDITOR the default editor for replies, else nano\n"
         "  TERMINAL       the terminal a text-mode editor runs in, else\n"
         "                 x-terminal-emulator, else xterm\n"
         "  TEMP, TMPDIR   where reply texts are written for the editor, else the home\n"
         "  PATH           where archivers and editors named without a directory are\n"
         "                 found, after the directory of tavro itself\n";
}

}  // namespace tavro
