#include "reader/reading/windows/message_text_presenter.h"

#include <QColor>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <optional>
#include <string_view>

#include "reader/compose/line_formatter.h"
#include "reader/platform/cp437.h"
#include "reader/reading/ansi_screen.h"
#include "reader/reading/attribute_codes.h"
#include "reader/settings/program_options.h"
#include "reader/widgets/colors.h"

namespace tavro {
namespace {

// The 16 colours of a CGA text screen, in attribute order.
constexpr QRgb kCgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

QTextCharFormat CellFormat(unsigned char attribute, const QFont& font) {
  QTextCharFormat format;
  format.setFont(font);
  format.setForeground(QColor(kCgaColours[attribute & 0x0F]));
  // Bit 7 is taken as a bright background: a reader does not blink.
  format.setBackground(QColor(kCgaColours[(attribute >> 4) & 0x0F]));
  return format;
}

// The screen at the cursor, one block per row, one run of text per
// attribute.
void DrawScreen(QTextCursor& cursor, const AnsiScreen& screen) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // One format per attribute, made when first met.
  std::array<std::optional<QTextCharFormat>, 256> formats;
  cursor.beginEditBlock();
  std::string run;
  for (std::size_t row = 0; row < screen.rows; ++row) {
    if (row > 0) cursor.insertBlock();
    std::size_t start = 0;
    for (std::size_t column = 1; column <= kAnsiColumns; ++column) {
      const unsigned char attribute = screen.At(row, start).attribute;
      if (column < kAnsiColumns && screen.At(row, column).attribute == attribute) continue;
      run.clear();
      for (std::size_t c = start; c < column; ++c) {
        run += static_cast<char>(screen.At(row, c).character);
      }
      if (!formats[attribute]) formats[attribute] = CellFormat(attribute, fixed);
      cursor.insertText(QString::fromStdString(Cp437ToUtf8(run)), *formats[attribute]);
      start = column;
    }
  }
  cursor.endEditBlock();
}

}  // namespace

void MessageTextPresenter::Show(const std::string& text, const MessageHeader& header, bool qwke,
                                bool utf8) {
  text_ = text;
  kludges_ = SplitMessageKludgeLines(text_, header, qwke);
  charset_ = CharsetOfMessage(kludges_, utf8);
  utf8_ = charset_.kind == MessageCharset::Kind::kUtf8;
  shown_ = kludges_;
  whole_ = text_;
  if (std::optional<std::string> converted = MessageTextInUtf8(text_, charset_)) {
    shownText_ = std::move(*converted);
    shown_ = SplitMessageKludgeLines(shownText_, header, qwke);
    whole_ = shownText_;
    utf8_ = true;
  }
  ansi_ = HoldsAnsi(shown_.shown);
  codes_ = !ansi_ && HoldsAttributeCodes(shown_.shown);
  Refill();
}

QString MessageTextPresenter::HiddenKludgeText() const {
  return withKludges_ ? QString() : Decoded(shown_.kludges);
}

void MessageTextPresenter::ToggleKludgeLines() {
  withKludges_ = !withKludges_;
  Refill();
}

void MessageTextPresenter::ToggleRawText() {
  raw_ = !raw_;
  Refill();
}

QString MessageTextPresenter::Decoded(std::string_view bytes) const {
  if (!utf8_) {
    QString decoded = QString::fromStdString(Cp437ToUtf8(bytes));
    // The raw text shows its escapes as the code page draws the byte; its
    // attribute codes show their 0x01 as the code page does anyway.
    if (ansi_) decoded.replace(QChar(0x1B), QChar(0x2190));
    return decoded;
  }
  // Control bytes of a UTF-8 text (a kludge line's 0x01) show as the code
  // page draws them, as in any other text.
  QString decoded = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
  for (QChar& c : decoded) {
    const ushort code = c.unicode();
    const bool kept = code == '\t' || code == '\n' || code == '\r' || (code == 0x1B && !ansi_);
    if (code < 0x20 && !kept) {
      c = QString::fromStdString(Cp437ToUtf8(std::string(1, static_cast<char>(code)))).at(0);
    }
  }
  return decoded;
}

// The runs of the text's attribute codes in their colours, in the
// fixed-width font the ANSI screen is drawn in.
void MessageTextPresenter::DrawCodes() {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  std::array<std::optional<QTextCharFormat>, 256> formats;
  QTextCursor cursor(area_->document());
  cursor.beginEditBlock();
  if (withKludges_) cursor.insertText(Decoded(shown_.kludges));
  for (const AttributeRun& run : SplitAttributeRuns(shown_.shown)) {
    if (!formats[run.attribute]) formats[run.attribute] = CellFormat(run.attribute, fixed);
    cursor.insertText(Decoded(run.text), *formats[run.attribute]);
  }
  cursor.endEditBlock();
}

void MessageTextPresenter::MarkQuotedLines() {
  QTextCharFormat quoted;
  quoted.setForeground(QuoteColor(area_, Options().colors.quoteForeground));
  QTextCursor cursor(area_->document());
  cursor.beginEditBlock();
  for (QTextBlock block = area_->document()->begin(); block.isValid(); block = block.next()) {
    const QByteArray line = block.text().toUtf8();
    if (LeadingQuote(std::string_view(line.constData(), static_cast<std::size_t>(line.size())))
            .empty()) {
      continue;
    }
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(quoted);
  }
  cursor.endEditBlock();
}

void MessageTextPresenter::Redraw() { Refill(); }

void MessageTextPresenter::Refill() {
  area_->setUpdatesEnabled(false);
  area_->document()->clear();
  if (ShowsRendered() && codes_) {
    DrawCodes();
  } else if (ShowsRendered()) {
    QTextCursor cursor(area_->document());
    if (withKludges_) cursor.insertText(Decoded(shown_.kludges));
    // The screen's cells are code page bytes: a UTF-8 text is drawn as the
    // code page shows its bytes. Attribute codes beside the sequences are
    // hidden, not drawn.
    DrawScreen(cursor,
               RenderAnsi(HoldsAttributeCodes(shown_.shown) ? WithoutAttributeCodes(shown_.shown)
                                                            : std::string(shown_.shown)));
  } else {
    // Nothing of a drawn screen's colours and font carries over.
    area_->setCurrentCharFormat(QTextCharFormat());
    area_->setPlainText(Decoded(withKludges_ ? whole_ : shown_.shown));
    MarkQuotedLines();
  }
  area_->verticalScrollBar()->setValue(0);
  area_->horizontalScrollBar()->setValue(0);
  area_->setUpdatesEnabled(true);
}

}  // namespace tavro
