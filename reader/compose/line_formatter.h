// Re-flows text into lines no wider than a column, with a prefix before
// every line: quoting a message and re-wrapping a finished reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavro {

// The quote that starts `line`: one or more levels of a blank or two,
// initials, ">" and the blanks after it (" EO>  LO> "); empty when the line
// is not quoted.
std::string_view LeadingQuote(std::string_view line);

// Writes `text` re-flowed to `width` columns through `output`, one character
// per call; `prefix` (empty: none) starts every line. A line holds at most
// width - 1 characters without a prefix, width - 2 with its prefix.
// Re-flowing only ever breaks lines: every line end of the text stays, so
// no two lines the writer typed (nor lines of different quotes) are joined.
// A line too long is broken at its last blank, tab or hyphen that fits; a
// hyphen at a break stays at the end of its line, blanks at a break go, a
// word too long for a line is cut, and every piece of a quoted line starts
// with the line's quote (LeadingQuote) where that leaves half the line for
// text. A line of blanks and tabs becomes an empty line. A width too small
// for one character still puts one character on each line. With `utf8`
// columns count characters of a UTF-8 text, and a cut keeps them whole.
void FormatLines(std::string_view text, int width, const std::function<void(char)>& output,
                 std::string_view prefix = {}, bool utf8 = false);

// FormatLines collected into a string.
std::string FormatText(std::string_view text, int width, std::string_view prefix = {},
                       bool utf8 = false);

}  // namespace tavro
