#include "reader/reading/attribute_codes.h"

#include <cstring>

#include "reader/files/message_text_source.h"
#include "reader/reading/ansi_screen.h"

namespace tavro {
namespace {

constexpr char kCodeMark = '\x01';
constexpr unsigned char kBright = 0x08;
constexpr unsigned char kBlinkOrBrightBackground = 0x80;
constexpr unsigned char kBackground = 0x70;

// The codes name their colours in ANSI order, red first; the attribute's
// bits are in CGA order, blue first.
constexpr unsigned char kCgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The CGA colour a foreground letter names, or -1.
int ForegroundColour(char code) {
  static constexpr char kLetters[] = "KRGYBMCW";
  const char* found = std::strchr(kLetters, code);
  return code != '\0' && found ? kCgaOfAnsi[found - kLetters] : -1;
}

bool SetsAttribute(char code) {
  code = Upper(code);
  return ForegroundColour(code) >= 0 || (code >= '0' && code <= '7') ||
         (code != '\0' && std::strchr("HIEN-_", code) != nullptr);
}

// The attribute after the code; codes that set none leave it.
unsigned char Apply(unsigned char attribute, char code) {
  code = Upper(code);
  if (const int colour = ForegroundColour(code); colour >= 0) {
    return static_cast<unsigned char>((attribute & ~0x07) | colour);
  }
  if (code >= '0' && code <= '7') {
    return static_cast<unsigned char>((attribute & ~kBackground) | kCgaOfAnsi[code - '0'] << 4);
  }
  switch (code) {
    case 'H':
      return static_cast<unsigned char>(attribute | kBright);
    case 'I':
    case 'E':
      // A reading window does not blink: both show as a bright background,
      // as the ANSI screen's blink does.
      return static_cast<unsigned char>(attribute | kBlinkOrBrightBackground);
    case 'N':
      return kAnsiDefaultAttribute;
    case '-':
      return attribute & (kBright | kBlinkOrBrightBackground | kBackground) ? kAnsiDefaultAttribute
                                                                              : attribute;
    case '_':
      return attribute & (kBlinkOrBrightBackground | kBackground) ? kAnsiDefaultAttribute
                                                                   : attribute;
    default:
      return attribute;
  }
}

bool EndsLine(char c) { return IsLineEndByte(static_cast<unsigned char>(c)); }

}  // namespace

bool HoldsAttributeCodes(std::string_view text) {
  // Pair by pair as SplitAttributeRuns reads them: in "\x01\x01R" the R is
  // text.
  std::size_t i = 0;
  while (i + 1 < text.size()) {
    const void* found = std::memchr(text.data() + i, kCodeMark, text.size() - i);
    if (!found) return false;
    i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (i + 1 == text.size()) return false;
    const char code = text[i + 1];
    if (SetsAttribute(code)) return true;
    i += EndsLine(code) ? 1 : 2;
  }
  return false;
}

std::vector<AttributeRun> SplitAttributeRuns(std::string_view text) {
  std::vector<AttributeRun> runs;
  unsigned char attribute = kAnsiDefaultAttribute;
  const auto add = [&](std::size_t from, std::size_t to) {
    if (to > from) runs.push_back({text.substr(from, to - from), attribute});
  };
  std::size_t start = 0;  // of the run being gathered
  std::size_t i = 0;
  while (i < text.size()) {
    const void* found = std::memchr(text.data() + i, kCodeMark, text.size() - i);
    if (!found) break;
    i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (i + 1 == text.size()) break;
    const char code = text[i + 1];
    add(start, i);
    if (EndsLine(code)) {
      start = i + 1;
      i += 1;
      continue;
    }
    if (Upper(code) == 'A') {
      // The 0x01 itself is the character.
      add(i, i + 1);
    } else {
      attribute = Apply(attribute, code);
    }
    i += 2;
    start = i;
  }
  add(start, text.size());
  return runs;
}

std::string WithoutAttributeCodes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (const AttributeRun& run : SplitAttributeRuns(text)) plain.append(run.text);
  return plain;
}

}  // namespace tavro
