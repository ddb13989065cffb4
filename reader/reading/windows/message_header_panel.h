// The fields block at the top of a reading window: the shown message's
// number, reference, position, sender, receiver, subject, conference, date,
// time, privacy and read mark, inside a raised frame; below them, when the
// slider is on, the band with the two position sliders.
#pragma once

#include <QFrame>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/reading/message_display.h"

class QLabel;
class QToolButton;

namespace tavro {

class ScaledSlider;

// The small font of the header fields, which the status line shares.
QFont HeaderFont();

class MessageHeaderPanel : public QFrame {
 public:
  // The texts of the panel: labels and the fields they name.
  enum class HeaderField {
    NumberLabel,
    Number,
    ReferenceLabel,
    Reference,
    Position,
    FromLabel,
    Sender,
    ToLabel,
    Receiver,
    SubjectLabel,
    Subject,
    Conference,
    Date,
    Time,
    Privacy,
    Separator,
    New,
    ReadMark,
  };
  static constexpr std::size_t kFieldCount = static_cast<std::size_t>(HeaderField::ReadMark) + 1;
  using Fields = std::array<QLabel*, kFieldCount>;

  MessageHeaderPanel(QWidget* parent, bool withSliderBand);

  QLabel* Field(HeaderField field) const;
  const Fields& AllFields() const { return fields_; }
  // The band's controls; none without the band.
  ScaledSlider* PositionSlider() const { return positionSlider_; }
  ScaledSlider* PercentSlider() const { return percentSlider_; }
  QToolButton* StepBack() const { return stepBack_; }
  QToolButton* StepForward() const { return stepForward_; }

  // The described header; the user's names, "Private" and "New" in red.
  // The conference field keeps its text unless `withConference`.
  void ShowHeader(const HeaderDisplay& shown, bool withConference);
  void ShowPosition(std::uint16_t position, std::uint16_t count);
  // "UNREAD" in red.
  void ShowReadMark(bool read);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetMarked(QLabel* label, bool red);

  // The raised frame's lower edge, above the slider band when there is one.
  int bottomInset_ = 6;
  Fields fields_ = {};
  ScaledSlider* positionSlider_ = nullptr;
  ScaledSlider* percentSlider_ = nullptr;
  QToolButton* stepBack_ = nullptr;
  QToolButton* stepForward_ = nullptr;
};

}  // namespace tavro
