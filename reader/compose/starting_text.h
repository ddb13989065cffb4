// The text an editor session starts with: the attribution line and the
// quoted message for a reply, or a stored reply to be edited again. Texts
// are CP437 bytes; the session writes them to the editor's file decoded.
#pragma once

#include <string>
#include <string_view>

#include "reader/files/messages_dat.h"
#include "reader/settings/program_options.h"

namespace tavro {

// The text begins with `label` ("From: " or "To: ") and the rest of its first
// line is a network address.
bool BeginsWithNetAddressLine(std::string_view text, std::string_view label);
// The address of such a first line, without the blanks before it; empty
// when the text does not begin with one.
std::string NetworkAddressOf(std::string_view text, std::string_view label);

// The names and subject of the message answered as its reading window
// shows them: whole, in CP437.
struct AnsweredFields {
  std::string to;
  std::string from;
  std::string subject;
};
// The header's own fields (up to a zero byte, trailing blanks dropped), for
// a message that gives no longer ones.
AnsweredFields HeaderFields(const MessageHeader& h);

// " J> " from the first two initials of `name` (CP437, so that an initial is
// a character; with `utf8` UTF-8, an initial a whole character), " J> " for
// one word, " > " for none.
std::string MakeQuotePrefix(std::string_view name, bool utf8 = false);

// The attribution template expanded for the message being answered, then an
// empty line; nothing when "Attribute quotes" is off or the template is
// empty. The names and subject are `fields`, date and time the header's.
void WriteAttribution(std::string& out, const MessageHeader& answered,
                      const AnsweredFields& fields, const ProgramOptions& options);

// The answered text quoted with `prefix` at the wrap column, then an empty
// line. A first line "From: " + network address is left out. `utf8`: the
// text and the prefix are UTF-8.
void WriteQuotedText(std::string& out, std::string_view text, std::string_view prefix,
                     const ProgramOptions& options, bool utf8 = false);

// Whether `edited` holds a line of the writer's own: one with more than
// blanks that is none of the lines of `given` (the text the reader put
// there for the writer). An emptied text, or a quote left as it was, holds
// none.
bool HoldsWritersText(std::string_view edited, std::string_view given);

// A stored reply as it is edited again: without its "To: " + network address
// line, without the signature block that finishing adds again (" ---", the
// tagline line when there is one, " " + `cutline`) and without the blanks
// that pad it in the reply file.
void WriteReEditText(std::string& out, std::string_view replyText, std::string_view cutline);

}  // namespace tavro
