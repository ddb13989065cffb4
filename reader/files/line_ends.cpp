/*
 * Swaps line-end bytes for line feeds in place, so the length stays.
 */
#include "reader/files/line_ends.h"

#include <algorithm>

namespace tavro {

void ReplaceLineEnds(std::string& text, bool utf8) {
  if (!utf8) {
    std::replace(text.begin(), text.end(), static_cast<char>(kLineEndByte), '\n');
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The check looks only ahead, at bytes not yet rewritten.
    if (IsLineEndAt(text, i, true)) text[i] = '\n';
  }
}

}  // namespace tavro
