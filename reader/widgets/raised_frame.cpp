#include "reader/widgets/raised_frame.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace tavro {

void DrawFrame(QPainter& painter, const QRect& rectangle, const QColor& light, const QColor& dark) {
  const int left = rectangle.left(), top = rectangle.top();
  const int right = rectangle.right(), bottom = rectangle.bottom();
  painter.save();
  painter.setPen(light);
  painter.drawLine(left, bottom, left, top);
  painter.drawLine(left, top, right, top);
  painter.drawLine(right - 1, top + 1, left + 1, top + 1);
  painter.drawLine(left + 1, top + 1, left + 1, bottom - 1);
  painter.setPen(dark);
  painter.drawLine(left + 1, bottom - 1, right - 1, bottom - 1);
  painter.drawLine(right - 1, bottom - 1, right - 1, top + 1);
  painter.drawLine(right, top, right, bottom);
  painter.drawLine(right, bottom, left + 1, bottom);
  painter.restore();
}

}  // namespace tavro
