#include "reader/reading/answered_text.h"

#include "reader/files/kludge_lines.h"
#include "reader/platform/cp437.h"
#include "reader/reading/ansi_screen.h"
#include "reader/reading/attribute_codes.h"
#include "reader/reading/message_charset.h"

namespace tavro {
namespace {

std::string ScreenText(const AnsiScreen& screen) {
  std::string text;
  for (std::size_t row = 0; row < screen.rows; ++row) {
    if (row > 0) text += '\n';
    const std::size_t start = text.size();
    for (std::size_t column = 0; column < kAnsiColumns; ++column) {
      text += static_cast<char>(screen.At(row, column).character);
    }
    const std::size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos || last < start ? start : last + 1);
  }
  return text;
}

}  // namespace

std::string AnsweredField(std::string_view field, const MessageCharset& charset) {
  switch (charset.kind) {
    case MessageCharset::Kind::kCodePage437:
      break;
    case MessageCharset::Kind::kUtf8:
      return Utf8ToCp437(field);
    case MessageCharset::Kind::kOther:
      if (std::optional<std::string> converted = MessageTextInUtf8(field, charset)) {
        return Utf8ToCp437(*converted);
      }
      break;
  }
  return std::string(field);
}

std::string AnsweredUtf8Field(std::string_view field, const MessageCharset& charset) {
  switch (charset.kind) {
    case MessageCharset::Kind::kCodePage437:
      break;
    case MessageCharset::Kind::kUtf8:
      return ValidUtf8(field);
    case MessageCharset::Kind::kOther:
      if (std::optional<std::string> converted = MessageTextInUtf8(field, charset)) {
        return *converted;
      }
      break;
  }
  return Cp437ToUtf8(field);
}

namespace {

// The text below the kludge lines without its attribute codes, in UTF-8
// when its set is one iconv converts; `utf8` then says whether it is UTF-8.
std::string ShownPart(std::string_view text, const MessageHeader& header, bool qwke, bool& utf8) {
  const KludgeBlock kludges = SplitMessageKludgeLines(text, header, qwke);
  // The codes are ASCII: they go before the text is converted.
  std::string shown = HoldsAttributeCodes(kludges.shown) ? WithoutAttributeCodes(kludges.shown)
                                                         : std::string(kludges.shown);
  const MessageCharset charset = CharsetOfMessage(kludges, utf8);
  utf8 = charset.kind == MessageCharset::Kind::kUtf8;
  if (std::optional<std::string> converted = MessageTextInUtf8(shown, charset)) {
    shown = std::move(*converted);
    utf8 = true;
  }
  return shown;
}

}  // namespace

std::string AnsweredText(std::string_view text, const MessageHeader& header, bool qwke, bool utf8) {
  std::string shown = ShownPart(text, header, qwke, utf8);
  // The sequences are ASCII, so a UTF-8 text is converted before it is
  // played: its screen then holds the code page's own characters.
  if (utf8) shown = Utf8ToCp437(shown);
  if (HoldsAnsi(shown)) shown = ScreenText(RenderAnsi(shown));
  return shown;
}

std::string AnsweredUtf8Text(std::string_view text, const MessageHeader& header, bool qwke,
                             bool utf8) {
  std::string shown = ShownPart(text, header, qwke, utf8);
  // The screen holds code page bytes.
  if (HoldsAnsi(shown))
    return Cp437ToUtf8(ScreenText(RenderAnsi(utf8 ? Utf8ToCp437(shown) : shown)));
  return utf8 ? ValidUtf8(shown) : Cp437ToUtf8(shown);
}

}  // namespace tavro
