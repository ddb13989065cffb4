// The IBM PC code page 437, in which QWK packets carry their text.
#pragma once

#include <string>
#include <string_view>

namespace tavro {

// Every byte becomes its code-page character; 0x01-0x1F other than tab,
// line feed, carriage return and escape become the code page's graphics.
std::string Cp437ToUtf8(std::string_view bytes);
// Characters without a code-page form become "?"; malformed UTF-8 too.
std::string Utf8ToCp437(std::string_view text);
// UTF-8 text as it is, each byte of a malformed sequence "?".
std::string ValidUtf8(std::string_view text);

}  // namespace tavro
