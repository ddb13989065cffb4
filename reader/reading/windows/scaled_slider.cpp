#include "reader/reading/windows/scaled_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>

#include "reader/widgets/fonts.h"

namespace tavro {
namespace {

constexpr int kPixelsPerUnit = 2;  // tick lengths are given in units
constexpr int kDetentSize = 3;     // half the width of a detent's triangle
constexpr int kDetentReach = 5;    // a click this close to a detent takes it
constexpr int kScaleGap = 2;
constexpr int kLongestTick = 5;

QFont ScaleFont() { return FontFromNameSize("8.Helv").value_or(QFont()); }

}  // namespace

ScaledSlider::ScaledSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::NoTicks);
  setSingleStep(1);
  setPageStep(1);
}

void ScaledSlider::SetScale(const SliderScale& scale) {
  marks_ = SliderMarks(scale);
  // Position 0 stands for no message: the position slider starts at the
  // first one, so that "#1 of 2" has its arm at the left end, not half-way.
  const int last = scale.positions > 0 ? scale.positions - 1 : 0;
  const int first = scale.percentage ? 0 : std::min(1, last);
  for (SliderMark& mark : marks_) mark.value = std::max(mark.value, first);
  const bool blocked = blockSignals(true);
  setRange(first, last);
  blockSignals(blocked);
  setPageStep(scale.step);
  update();
}

QRect ScaledSlider::GrooveRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

int ScaledSlider::ScaleTop() const { return GrooveRect().bottom() + kScaleGap; }

int ScaledSlider::MarkX(int value) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = GrooveRect();
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const int span = groove.width() - handle.width();
  return groove.x() + handle.width() / 2 +
         QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
}

void ScaledSlider::initStyleOption(QStyleOptionSlider* option) const {
  QSlider::initStyleOption(option);
  const int thickness = style()->pixelMetric(QStyle::PM_SliderThickness, option, this);
  option->rect.setHeight(std::min(option->rect.height(), thickness));
}

QSize ScaledSlider::sizeHint() const {
  QSize size = QSlider::sizeHint();
  const QFontMetrics metrics(ScaleFont());
  size.setHeight(size.height() + kScaleGap + 2 * kDetentSize + kLongestTick * kPixelsPerUnit +
                 metrics.height());
  return size;
}

QSize ScaledSlider::minimumSizeHint() const {
  return QSize(QSlider::minimumSizeHint().width(), sizeHint().height());
}

void ScaledSlider::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  QPainter painter(this);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.setFont(ScaleFont());
  const QFontMetrics metrics(painter.font());
  const int top = ScaleTop();
  const int tickTop = top + 2 * kDetentSize;
  for (const SliderMark& mark : marks_) {
    const int x = MarkX(mark.value);
    if (mark.detent) {
      const QPoint triangle[3] = {{x, top},
                                  {x - kDetentSize, top + 2 * kDetentSize - 1},
                                  {x + kDetentSize, top + 2 * kDetentSize - 1}};
      painter.setBrush(painter.pen().color());
      painter.drawPolygon(triangle, 3);
    }
    painter.drawLine(x, tickTop, x, tickTop + mark.tickLength * kPixelsPerUnit - 1);
    if (mark.label) {
      const QString text = QString::number(mark.value);
      const int width = metrics.horizontalAdvance(text);
      const int left = std::clamp(x - width / 2, 0, std::max(0, this->width() - width));
      painter.drawText(left, tickTop + kLongestTick * kPixelsPerUnit + metrics.ascent(), text);
    }
  }
}

void ScaledSlider::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (at.y() >= ScaleTop()) {
    for (const SliderMark& mark : marks_) {
      if (mark.detent && std::abs(MarkX(mark.value) - at.x()) <= kDetentReach) {
        setValue(mark.value);
        event->accept();
        return;
      }
    }
  }
  QSlider::mousePressEvent(event);
}

}  // namespace tavro
