// The text of a message as a reply quotes it: what the reading window shows
// of it, in the code page the reply is written in.
#pragma once

#include <string>
#include <string_view>

#include "reader/files/messages_dat.h"
#include "reader/reading/message_charset.h"

namespace tavro {

// A name or subject of the message answered, as its reading window shows it
// (ShownFields), in CP437: converted from `charset` character by character
// as the text is, so that one character never becomes the bytes of its
// encoding (characters the code page lacks become "?").
std::string AnsweredField(std::string_view field, const MessageCharset& charset);
// The same in UTF-8, for a reply written in it: the characters the code
// page lacks stay.
std::string AnsweredUtf8Field(std::string_view field, const MessageCharset& charset);

// `text` (as the reading state keeps it) without the kludge lines at its
// top (with `qwke`, the QWKE lines that give the whole of a field of
// `header` too, SplitMessageKludgeLines) and without its Ctrl-A
// attribute codes, decoded from UTF-8 when `utf8` says the packet carries
// it so or from the character set its kludge lines name (characters the
// code page lacks become "?"), and a text of ANSI sequences as its screen
// shows it, one line per row without the blanks that end it. CP437 bytes,
// line feeds for line ends.
std::string AnsweredText(std::string_view text, const MessageHeader& header, bool qwke, bool utf8);

// The same in UTF-8, for a reply written in it: the characters the code
// page lacks stay (only an ANSI text's screen holds code page characters).
std::string AnsweredUtf8Text(std::string_view text, const MessageHeader& header, bool qwke,
                             bool utf8);

}  // namespace tavro
