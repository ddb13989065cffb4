// The network address a message text may name on its first line, as
// "From: 1:234/5" or "To: 1:234/5".
#pragma once

#include <string_view>

namespace tavro {

// The rest of a first text line (after "From: " or "To: ", up to its line
// feed) is a network address: blanks and tabs, then 1 to 25 characters of
// "0123456789:/." starting with a digit, up to the end of the line.
bool IsNetAddressLine(std::string_view rest);

}  // namespace tavro
