// Answers the envelopes a running reader shows, one action per envelope in
// the order they come up, for window tests that drive the whole program.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "reader/compose/windows/envelope_dialog.h"

namespace tavro::testsupport {

class EnvelopeDriver : public QObject {
 public:
  using Answer = std::function<void(EnvelopeDialog&)>;

  EnvelopeDriver() {
    connect(&timer_, &QTimer::timeout, this, &EnvelopeDriver::AnswerShown);
    timer_.start(10);
  }

  // The next envelope gets `answer`, which should end it.
  void Then(Answer answer) { answers_.push_back(std::move(answer)); }
  // Answers that confirm or cancel it as it was proposed.
  static void Ok(EnvelopeDialog& envelope) { Button(envelope, "okButton")->click(); }
  static void Cancel(EnvelopeDialog& envelope) { Button(envelope, "cancelButton")->click(); }

  static QPushButton* Button(const EnvelopeDialog& envelope, const char* name) {
    return envelope.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  template <typename Widget>
  static Widget* Control(const EnvelopeDialog& envelope, const char* name) {
    return envelope.findChild<Widget*>(QString::fromLatin1(name));
  }

  int shown = 0;  // envelopes answered so far

 private:
  void AnswerShown() {
    // The envelope is no modal dialog: the address book stays usable beside it.
    EnvelopeDialog* envelope = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* shown = qobject_cast<EnvelopeDialog*>(window); shown && shown->isVisible()) {
        envelope = shown;
      }
    }
    if (!envelope || envelope->property("answered").toBool()) return;
    // A message box the envelope shows is answered first.
    if (QApplication::activeModalWidget()) return;
    envelope->setProperty("answered", true);
    ++shown;
    if (answers_.empty()) {
      Cancel(*envelope);  // none expected: nothing stored, nothing started
      return;
    }
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(*envelope);
  }

  std::deque<Answer> answers_;
  QTimer timer_;
};

}  // namespace tavro::testsupport
