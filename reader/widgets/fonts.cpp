#include "reader/widgets/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavro {
namespace {

// The face the settings name for the system's sans-serif font.
const char* const kSansSerifFace = "Helv";

// Selection flags of the message font record.
constexpr std::uint16_t kFontItalic = 0x0001;
constexpr std::uint16_t kFontUnderscore = 0x0002;
constexpr std::uint16_t kFontStrikeout = 0x0010;
constexpr std::uint16_t kFontBold = 0x0020;

QFont SansSerifFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

std::optional<QFont> FontFromNameSize(const std::string& nameSize) {
  const std::size_t dot = nameSize.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == nameSize.size()) return std::nullopt;
  int points = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (nameSize[i] < '0' || nameSize[i] > '9' || points > 999) return std::nullopt;
    points = points * 10 + (nameSize[i] - '0');
  }
  if (points == 0) return std::nullopt;
  const std::string face = nameSize.substr(dot + 1);
  QFont font = face == kSansSerifFace ? SansSerifFont() : QFont(QString::fromStdString(face));
  font.setPointSize(points);
  return font;
}

std::string NameSizeFromFont(const QFont& font) {
  const int points = std::max(1, font.pointSize());
  return std::to_string(points) + "." + font.family().toStdString();
}

QFont FontFromAttributes(const FontAttributes& attributes) {
  const std::size_t length = strnlen(attributes.faceName, sizeof attributes.faceName);
  QFont font(QString::fromUtf8(attributes.faceName, static_cast<int>(length)));
  if (attributes.maxBaselineExt > 0) font.setPixelSize(attributes.maxBaselineExt);
  font.setItalic(attributes.selection & kFontItalic);
  font.setUnderline(attributes.selection & kFontUnderscore);
  font.setStrikeOut(attributes.selection & kFontStrikeout);
  font.setBold(attributes.selection & kFontBold);
  return font;
}

FontAttributes AttributesFromFont(const QFont& font) {
  FontAttributes attributes;
  attributes.recordLength = static_cast<std::uint16_t>(kFontAttributesSize);
  const QByteArray face = font.family().toUtf8().left(sizeof attributes.faceName - 1);
  std::memcpy(attributes.faceName, face.constData(), static_cast<std::size_t>(face.size()));
  attributes.maxBaselineExt = QFontInfo(font).pixelSize();
  if (font.italic()) attributes.selection |= kFontItalic;
  if (font.underline()) attributes.selection |= kFontUnderscore;
  if (font.strikeOut()) attributes.selection |= kFontStrikeout;
  if (font.bold()) attributes.selection |= kFontBold;
  return attributes;
}

void ApplyListFont(QWidget* control, const std::string* nameSize) {
  if (!control) return;
  if (auto font = FontFromNameSize(nameSize ? *nameSize : Options().listBoxFont)) {
    control->setFont(*font);
  }
}

namespace {

// The system's fixed-width font at the size of `like`.
QFont FixedFontLike(const QFont& like) {
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (like.pointSizeF() > 0) {
    fixed.setPointSizeF(like.pointSizeF());
  } else if (like.pixelSize() > 0) {
    fixed.setPixelSize(like.pixelSize());
  }
  return fixed;
}

}  // namespace

void ApplyColumnListFont(QWidget* control) {
  if (!control) return;
  ApplyListFont(control);
  control->setFont(FixedFontLike(control->font()));
}

QFont MessageFont() {
  if (Options().messageFont.recordLength != 0) return FontFromAttributes(Options().messageFont);
  // Messages are 80-column text with boxes, tables and pictures drawn in
  // characters: without a chosen font they keep their columns.
  return FixedFontLike(QApplication::font());
}

void ApplyMessageFont(QWidget* control) {
  if (control) control->setFont(MessageFont());
}

}  // namespace tavro
