// Where a QWK message text ends its lines: at 0xE3. A UTF-8 text also uses
// 0xE3 as the lead byte of U+3000-U+3FFF (CJK punctuation, kana), so there a
// 0xE3 that starts a complete three-byte character is that character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro {

constexpr unsigned char kLineEndByte = 0xE3;

// Whether the byte at `i` of `text` ends a line. In a UTF-8 text a 0xE3
// followed by two continuation bytes (0x80-0xBF) is a character: no
// continuation byte starts one, so any other 0xE3 cannot be part of valid
// UTF-8.
inline bool IsLineEndAt(std::string_view text, std::size_t i, bool utf8) {
  if (static_cast<unsigned char>(text[i]) != kLineEndByte) return false;
  if (!utf8 || i + 2 >= text.size()) return true;
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  return !(continues(text[i + 1]) && continues(text[i + 2]));
}

// Each line-ending 0xE3 of `text` turned into a line feed.
void ReplaceLineEnds(std::string& text, bool utf8);

}  // namespace tavro
