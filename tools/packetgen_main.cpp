// tavro-packetgen: writes a demo or benchmark QWK packet, or the BBS
// directory it would unpack to.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "tools/packet_generator.h"

namespace {

// The defaults named here repeat those in GeneratorOptions, and the limits repeat the checks in
// main and its helpers, so a change to either has to be made in this text too.
const char kUsage[] =
    "Usage: tavro-packetgen (--dir DIRECTORY | --packet FILE) [options]\n"
    "\n"
    "Writes a QWK packet of generated messages, or the BBS directory it would\n"
    "unpack to. The same options and seed always give the same bytes.\n"
    "\n"
    "Output (exactly one):\n"
    "  --dir DIRECTORY      write CONTROL.DAT, DOOR.ID, MESSAGES.DAT, NNN.NDX and\n"
    "                       PERSONAL.NDX into DIRECTORY (created when missing;\n"
    "                       its parent must exist)\n"
    "  --packet FILE        write a ZIP packet FILE (conventionally BBSID.QWK);\n"
    "                       needs Info-ZIP zip\n"
    "\n"
    "Options:\n"
    "  --messages N         number of messages (default 200, at most 200000)\n"
    "  --conferences C      conferences 0 to C-1 (default 4, 1 to 1000); messages\n"
    "                       are spread over them at random\n"
    "  --seed S             random seed (default 1)\n"
    "  --bbs-id ID          BBS id in CONTROL.DAT (default LAKESIDE); a plain name\n"
    "                       of letters, digits, '_' or '-', at most 8 characters\n"
    "  --bbs-name NAME      BBS name (default \"Lakeside Exchange BBS\")\n"
    "  --user NAME          user the packet is for (default \"DEMO USER\")\n"
    "  --personal-every K   about one message in K is addressed to the user and\n"
    "                       listed in PERSONAL.NDX (default 12; 0 for none)\n"
    "  --no-door            write no DOOR.ID\n"
    "  --extensions         add what today's BBSes write: QWKE long fields and\n"
    "                       TOREADER.EXT, HEADERS.DAT with some UTF-8 texts,\n"
    "                       kludge lines and ANSI texts\n"
    "  --help               show this text\n"
    "\n"
    "Text lines are 40-79 characters, 1-60 lines per message, with some CP437\n"
    "high bytes. Exit status: 0 written, 1 failed to write, 2 bad arguments.\n";

// Accepts a decimal number from low to high, both included. out is written only on success, so a
// caller's value survives a refusal.
bool ParseNumber(const char* text, unsigned long low, unsigned long high, unsigned long& out) {
  // strtoul would accept a leading minus and wrap the result to a large unsigned value, so such
  // text is turned away before the call.
  if (!text || !*text || *text == '-') return false;
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an older error would
  // otherwise look like a failure here.
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  // end must have reached the terminator: "12x" stops at the x and is refused, and text with no
  // digits leaves end at its start.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

// A hyphen may stand inside the id but not first: "A-1" passes and "-A1" does not. The explicit
// ranges admit ASCII letters and digits whatever the locale.
bool PlainId(const std::string& id) {
  if (id.empty() || id.size() > tavro::kBbsIdLength || id[0] == '-') return false;
  for (const char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A line of CONTROL.DAT: no line ends, no commas that would split it.
bool PlainLine(const std::string& text) {
  // The limit of 60 counts bytes. A name such as "Wong, Alice" is refused for its comma.
  return !text.empty() && text.size() <= 60 && text.find_first_of("\r\n,") == std::string::npos;
}

// Returns the exit status for bad arguments, so main can report and leave in one statement.
int Fail(const char* message) {
  std::fprintf(stderr, "tavro-packetgen: %s\nTry 'tavro-packetgen --help'.\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::packetgen::GeneratorOptions options;
  std::string directory, packet;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Looks ahead without moving on; it stays null at the last argument, which is fine for options
    // that take no value.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long number = 0;
    // Acts as soon as it is reached: arguments after it are not looked at, but a bad one before it
    // has already ended the run.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--no-door") {
      options.doorFile = false;
      // Skips the step at the loop's end that would otherwise swallow the next argument as this
      // option's value.
      continue;
    } else if (arg == "--extensions") {
      options.extensions = true;
      continue;
    } else if (!value) {
      // Stands after the options without a value and before those with one, so no branch below can
      // see a null value. The temporary string lives until Fail has returned, which keeps its
      // c_str() valid while it is printed.
      return Fail(("missing value after " + arg).c_str());
    } else if (arg == "--dir") {
      directory = value;
    } else if (arg == "--packet") {
      packet = value;
    } else if (arg == "--messages") {
      if (!ParseNumber(value, 0, 200000, number)) return Fail("--messages takes 0 to 200000");
      options.messages = static_cast<std::uint32_t>(number);
    } else if (arg == "--conferences") {
      // The lower limit keeps GeneratePacket from being asked for zero conferences, and the upper
      // one fits the 16-bit field the number is cast to.
      if (!ParseNumber(value, 1, 1000, number)) return Fail("--conferences takes 1 to 1000");
      options.conferences = static_cast<std::uint16_t>(number);
    } else if (arg == "--seed") {
      // The limit is the largest 32-bit value, so the cast loses nothing. Where unsigned long is
      // itself 32 bits wide, a larger number is caught through errno instead.
      if (!ParseNumber(value, 0, 0xFFFFFFFFul, number)) return Fail("--seed takes a number");
      options.seed = static_cast<std::uint32_t>(number);
    } else if (arg == "--bbs-id") {
      if (!PlainId(value)) return Fail("--bbs-id takes a plain name of at most 8 characters");
      options.bbsId = value;
    } else if (arg == "--bbs-name") {
      if (!PlainLine(value)) return Fail("--bbs-name takes one line without commas");
      options.bbsName = value;
    } else if (arg == "--user") {
      // The user name has to meet the CONTROL.DAT line rules as well as its own, tighter limit of
      // 25 bytes.
      if (!PlainLine(value) || std::strlen(value) > 25) {
        return Fail("--user takes a name of at most 25 characters");
      }
      options.userName = value;
    } else if (arg == "--personal-every") {
      if (!ParseNumber(value, 0, 1000000, number)) return Fail("--personal-every takes a number");
      options.personalEvery = static_cast<std::uint32_t>(number);
    } else {
      return Fail(("unknown option " + arg).c_str());
    }
    // Steps over the value just used; the loop's own increment then moves to the next option.
    ++i;
  }
  // The two are equal when both are empty or both are set, so one test covers neither and both. An
  // empty value counts as not given.
  if (directory.empty() == packet.empty()) return Fail("give exactly one of --dir and --packet");

  // The whole packet is built in memory once the arguments have passed, so a bad argument leaves
  // the disk untouched.
  const auto generated = tavro::packetgen::GeneratePacket(options);
  if (!directory.empty()) {
    // The directory has to exist before the files go in; if CreateDirectory fails, WriteDirectory
    // is not tried. Either failure ends with status 1, apart from the 2 for bad arguments.
    if (!tavro::CreateDirectory(directory) || !generated.WriteDirectory(directory)) {
      std::fprintf(stderr, "tavro-packetgen: cannot write into %s\n", directory.c_str());
      return 1;
    }
  } else if (!generated.WritePacket(packet)) {
    std::fprintf(stderr, "tavro-packetgen: cannot write the packet %s (is zip installed?)\n",
                 packet.c_str());
    return 1;
  }
  return 0;
}
