// The colours of the settings' colour indexes, applied to lists and to
// message text.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

class QWidget;

namespace tavro {

// The colour of one of the 18 colour indexes (-2 .. 15); none for others.
// "Background" (0) and "Neutral" (7) are the desktop palette's ground and
// text colours, the others fixed.
std::optional<QColor> ColorFromIndex(std::int32_t index);
// Foreground, background, highlight foreground and highlight background
// of `control`, in every state, from four colour indexes. An index at its
// default (Neutral on Background, highlighted Background on Neutral) leaves
// the role to the desktop palette (Text, Base, HighlightedText, Highlight);
// so does an index outside the table.
void ApplyColorIndexes(QWidget* control, std::int32_t foreground, std::int32_t background,
                       std::int32_t hiliteForeground, std::int32_t hiliteBackground);
// The same from the list colours or the message colours of the settings.
void ApplyListColors(QWidget* control);
void ApplyMessageColors(QWidget* control);
// The colour of quoted lines in message text on `control` for the quote
// colour index `index`: its colour, else (Automatic) one half-way between
// the control's text and highlight colours, which stands apart from the
// text on light and dark ground alike.
QColor QuoteColor(const QWidget* control, std::int32_t index);

}  // namespace tavro
