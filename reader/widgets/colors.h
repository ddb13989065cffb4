// The colours of the settings' colour indexes, applied to lists and to
// message text.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

class QWidget;

namespace tavro {

// The colour of one of the 18 colour indexes (-2 .. 15); none for others.
std::optional<QColor> ColorFromIndex(std::int32_t index);
// Foreground, background, highlight foreground and highlight background
// from the list colours or the message colours of the settings.
void ApplyListColors(QWidget* control);
void ApplyMessageColors(QWidget* control);

}  // namespace tavro
