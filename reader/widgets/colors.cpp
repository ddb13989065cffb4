#include "reader/widgets/colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <initializer_list>

#include "reader/settings/program_options.h"

namespace tavro {

namespace {

constexpr std::int32_t kBackgroundIndex = 0;
constexpr std::int32_t kNeutralIndex = 7;

}  // namespace

void ApplyColorIndexes(QWidget* control, std::int32_t foreground, std::int32_t background,
                       std::int32_t hiliteForeground, std::int32_t hiliteBackground) {
  if (!control) return;
  // Only the roles of chosen colours are set: a slot left at its default
  // takes the desktop palette's role, light or dark theme alike, and
  // follows the theme when it changes.
  const Colors unchosen;
  QPalette palette;
  const auto set = [&palette](std::int32_t index, std::int32_t defaultIndex,
                              std::initializer_list<QPalette::ColorRole> roles) {
    if (index == defaultIndex) return;
    const std::optional<QColor> color = ColorFromIndex(index);
    if (!color) return;
    for (QPalette::ColorRole role : roles) palette.setColor(role, *color);
  };
  set(foreground, unchosen.listForeground, {QPalette::Text, QPalette::WindowText});
  set(background, unchosen.listBackground, {QPalette::Base, QPalette::Window});
  set(hiliteForeground, unchosen.listHiliteForeground, {QPalette::HighlightedText});
  set(hiliteBackground, unchosen.listHiliteBackground, {QPalette::Highlight});
  control->setPalette(palette);
}

std::optional<QColor> ColorFromIndex(std::int32_t index) {
  static const QColor kColors[] = {
      QColor(255, 255, 255),  // -2 white
      QColor(0, 0, 0),        // -1 black
      QColor(255, 255, 255),  // 0 background
      QColor(0, 0, 255),      // 1 blue
      QColor(255, 0, 0),      // 2 red
      QColor(255, 0, 255),    // 3 pink
      QColor(0, 255, 0),      // 4 green
      QColor(0, 255, 255),    // 5 cyan
      QColor(255, 255, 0),    // 6 yellow
      QColor(0, 0, 0),        // 7 neutral
      QColor(128, 128, 128),  // 8 dark gray
      QColor(0, 0, 128),      // 9 dark blue
      QColor(128, 0, 0),      // 10 dark red
      QColor(128, 0, 128),    // 11 dark pink
      QColor(0, 128, 0),      // 12 dark green
      QColor(0, 128, 128),    // 13 dark cyan
      QColor(128, 128, 0),    // 14 brown
      QColor(204, 204, 204),  // 15 pale gray
  };
  if (index < -2 || index > 15) return std::nullopt;
  // "Background" and "Neutral" are the desktop's ground and text colours.
  if (index == kBackgroundIndex) return QApplication::palette().color(QPalette::Base);
  if (index == kNeutralIndex) return QApplication::palette().color(QPalette::Text);
  return kColors[index + 2];
}

void ApplyListColors(QWidget* control) {
  const Colors& colors = Options().colors;
  ApplyColorIndexes(control, colors.listForeground, colors.listBackground,
                    colors.listHiliteForeground, colors.listHiliteBackground);
}

QColor QuoteColor(const QWidget* control, std::int32_t index) {
  if (const std::optional<QColor> chosen = ColorFromIndex(index)) {
    return *chosen;
  }
  const QPalette& palette = control->palette();
  const QColor text = palette.color(QPalette::Text);
  const QColor highlight = palette.color(QPalette::Highlight);
  return QColor((text.red() + highlight.red()) / 2, (text.green() + highlight.green()) / 2,
                (text.blue() + highlight.blue()) / 2);
}

void ApplyMessageColors(QWidget* control) {
  const Colors& colors = Options().colors;
  ApplyColorIndexes(control, colors.messageForeground, colors.messageBackground,
                    colors.messageHiliteForeground, colors.messageHiliteBackground);
}

}  // namespace tavro
