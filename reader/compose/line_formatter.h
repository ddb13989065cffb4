// Re-flows text into lines no wider than a column, with a prefix before
// every line: quoting a message and re-wrapping a finished reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavro {

// Writes `text` re-flowed to `width` columns through `output`, one character
// per call; `prefix` (empty: none) starts every line. A line holds at most
// width - 1 characters without a prefix, width - 2 with its prefix. Single
// line ends between words become blanks; a line end followed by a blank, a
// tab, another line end or the end of the text is kept; a word too long for
// a line is cut; a hyphen at a break stays at the end of its line. A width
// too small for one character still puts one character on each line.
void FormatLines(std::string_view text, int width, const std::function<void(char)>& output,
                 std::string_view prefix = {});

// FormatLines collected into a string.
std::string FormatText(std::string_view text, int width, std::string_view prefix = {});

}  // namespace tavro
