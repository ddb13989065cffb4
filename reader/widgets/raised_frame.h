// The two-pixel frames drawn around groups of controls.
#pragma once

class QColor;
class QPainter;
class QRect;

namespace tavro {

// A two-pixel frame: `light` on the left and top edges, `dark` on the
// right and bottom ones. White and dark gray give a raised frame.
void DrawFrame(QPainter& painter, const QRect& rectangle, const QColor& light, const QColor& dark);

}  // namespace tavro
