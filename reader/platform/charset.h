// Character sets other than CP437 and UTF-8, converted by the C library's
// iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// `bytes` in the character set iconv knows as `charset` ("CP850",
// "ISO-8859-1", ...), as UTF-8. A byte the set does not define becomes
// U+FFFD. nullopt when iconv knows no such set.
std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset);

}  // namespace tavro
