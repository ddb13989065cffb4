// A horizontal slider that draws the reading window's scale under its
// groove: ticks of three lengths, detents and the labelled positions. A
// click on a detent moves the arm there.
#pragma once

#include <QSlider>
#include <vector>

#include "reader/reading/message_display.h"

namespace tavro {

class ScaledSlider : public QSlider {
  Q_OBJECT

 public:
  explicit ScaledSlider(QWidget* parent = nullptr);

  // Range 0 .. positions - 1 and the marks of the scale; the arm is left alone.
  void SetScale(const SliderScale& scale);
  const std::vector<SliderMark>& Marks() const { return marks_; }
  // The x of a value's mark, in the slider's coordinates.
  int MarkX(int value) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The groove and the arm take the top of the widget; the scale is below.
  void initStyleOption(QStyleOptionSlider* option) const override;

 private:
  QRect GrooveRect() const;
  int ScaleTop() const;

  std::vector<SliderMark> marks_;
};

}  // namespace tavro
