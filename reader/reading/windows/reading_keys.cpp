/*
 * Gathers the keys typed on the message text, the sliders and the command buttons in one event
 * filter. HandleKey takes Insert, Escape and Return first, offers the rest to HandleViewKey when
 * the window has a view, and tries what is left as a button mnemonic. A true result stops the
 * event and false lets the watched widget act on it; Outcome adds a third answer, with which the
 * search goes on.
 */
#include "reader/reading/windows/reading_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>
#include <utility>

#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/message_text_presenter.h"
#include "reader/reading/windows/scaled_slider.h"

namespace tavro {

using Command = ReadingCommand;

ReadingKeys::ReadingKeys(QWidget* window, const ReadingWindowControls& controls,
                         ReadingKeyActions actions)
    : QObject(window),
      text_(controls.text),
      row_(controls.row),
      status_(controls.status),
      actions_(std::move(actions)) {
  // The sliders come as a pair: where there is a position slider, the percent slider is used
  // without a check of its own.
  if (ScaledSlider* position = controls.header->PositionSlider()) {
    position->installEventFilter(this);
    controls.header->PercentSlider()->installEventFilter(this);
  }
  text_->installEventFilter(this);
  for (QPushButton* button : row_->AllButtons()) button->installEventFilter(this);
}

bool ReadingKeys::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      return HandleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
      // Buttons keep their releases. Without a view, Space passes through HandleKey to a focused
      // button, which clicks when the key is released.
      return watched == text_ || qobject_cast<QSlider*>(watched);
    case QEvent::Enter:
    case QEvent::FocusIn:
      if (auto* button = qobject_cast<QPushButton*>(watched)) {
        status_->setText(ReadingCommandRow::StatusText(button));
      }
      return false;
    default:
      return false;
  }
}

bool ReadingKeys::HandleKey(QObject* watched, QKeyEvent* key) {
  const int code = key->key();
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  // Ctrl+Insert goes on to the text widget, where Qt uses it for copying. Plain Insert is used up
  // even while the list button is disabled.
  if (code == Qt::Key_Insert && !(modifiers & Qt::ControlModifier)) {
    if (row_->Button(Command::List)->isEnabled()) actions_.run(Command::List);
    return true;
  }
  if (code == Qt::Key_Escape) {
    actions_.quit();
    return true;
  }
  if (code == Qt::Key_Return || code == Qt::Key_Enter) {
    // The default button is asked for at the moment of the key, since the window changes it from
    // message to message.
    ReadingCommandRow::PressReturn(watched,
                                   actions_.defaultButton ? actions_.defaultButton() : nullptr);
    return true;
  }
  if (actions_.view) {
    switch (HandleViewKey(*actions_.view, watched, key)) {
      case Outcome::kTaken:
        return true;
      case Outcome::kPassedOn:
        return false;
      case Outcome::kNotMine:
        break;
    }
  }
  // Letters held with Ctrl must not press a button by its mnemonic, so whatever HandleControlKey
  // did not take ends here.
  if (modifiers & Qt::ControlModifier) return false;
  const QString typed = key->text();
  // Keys such as Shift alone give an empty text and are passed on, as are digits and signs by the
  // letter check below.
  if (typed.size() != 1) return false;
  const QChar c = typed.at(0).toUpper();
  if (!c.isLetter()) return false;
  return row_->PressMnemonic(c);
}

ReadingKeys::Outcome ReadingKeys::HandleViewKey(const ViewKeyActions& view, QObject* watched,
                                                QKeyEvent* key) {
  const int code = key->key();
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  // In the text the page keys page it as usual, and Shift with an arrow
  // marks; elsewhere they reach the text.
  if (watched == text_) {
    switch (code) {
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (modifiers & Qt::ShiftModifier) return Outcome::kPassedOn;
        ScrollLines(code == Qt::Key_Up ? -1 : 1);
        return Outcome::kTaken;
      case Qt::Key_PageUp:
        // Paging up may leave text below the screen, so the next-screen button is made usable
        // before the text widget does the paging.
        row_->Button(Command::NextScreen)->setEnabled(true);
        return Outcome::kPassedOn;
      case Qt::Key_PageDown:
        return Outcome::kPassedOn;
      default:
        break;
    }
  } else {
    switch (code) {
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The event comes back through this filter with the text as `watched`, so Page Up also
        // takes the branch above that enables the next-screen button.
        QCoreApplication::sendEvent(text_, key);
        return Outcome::kTaken;
      case Qt::Key_Up:
      case Qt::Key_Down:
        ScrollLines(code == Qt::Key_Up ? -1 : 1);
        return Outcome::kTaken;
      default:
        break;
    }
  }
  // An exact comparison: Ctrl+Shift+K is not taken here, and the next line keeps it from the tests
  // for typed text.
  if (modifiers == Qt::ControlModifier && HandleControlKey(view, code)) return Outcome::kTaken;
  if (modifiers & Qt::ControlModifier) return Outcome::kNotMine;
  // Space pages as in a newsreader; the focused button is pressed with
  // Return.
  if (code == Qt::Key_Space && modifiers == Qt::NoModifier) {
    NextPage(view);
    return Outcome::kTaken;
  }
  const QString typed = key->text();
  // Compared by text and not by key code, so "+" counts whether it comes from the keypad or needs
  // Shift.
  if (typed == QLatin1String("+") || typed == QLatin1String("=")) {
    view.next();
    return Outcome::kTaken;
  }
  if (typed == QLatin1String("-")) {
    view.previous();
    return Outcome::kTaken;
  }
  return Outcome::kNotMine;
}

bool ReadingKeys::HandleControlKey(const ViewKeyActions& view, int code) {
  switch (code) {
    // Ctrl+K: the kludge lines at the top of the text; Ctrl+T: an ANSI
    // message's raw text. Each stays on for the next messages.
    case Qt::Key_K:
      view.presenter->ToggleKludgeLines();
      return true;
    case Qt::Key_T:
      view.presenter->ToggleRawText();
      return true;
    case Qt::Key_R: {
      QPushButton* reply = row_->Button(Command::Reply);
      // Ctrl+R goes through the button's own click, so it does just what the mouse does and obeys
      // the same enabled state.
      if (reply->isVisible() && reply->isEnabled()) {
        reply->click();
      } else {
        view.beep();
      }
      return true;
    }
    case Qt::Key_N:
      // A new message also from the replies view, where "~Enter" deletes.
      view.enterMessage();
      return true;
    case Qt::Key_F:
      // The list button's enabled state is the test here, as it is for Insert; a window with
      // nothing to list beeps.
      if (row_->Button(Command::List)->isEnabled()) {
        view.filterList();
      } else {
        view.beep();
      }
      return true;
    case Qt::Key_U:
      view.markUnread();
      return true;
    default:
      return false;
  }
}

void ReadingKeys::ScrollLines(int lines) {
  QScrollBar* bar = text_->verticalScrollBar();
  // Scrolling up enables the next-screen button for the same reason as Page Up does.
  if (lines < 0) row_->Button(Command::NextScreen)->setEnabled(true);
  const int lineCount = text_->document()->blockCount();
  // The clamp keeps the value from going below 0 or above the block count: at 0, one line up stays
  // at 0. The scroll bar then applies its own maximum.
  bar->setValue(std::clamp(bar->value() + lines, 0, lineCount));
}

void ReadingKeys::NextPage(const ViewKeyActions& view) {
  QScrollBar* bar = text_->verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const int lastLine = text_->document()->blockCount() - 1;
  if (bar->value() < lastLine && bar->value() < bar->maximum()) return;
  view.pastLastPage();
}

}  // namespace tavro
