// Acts on the modal windows a test's command brings up, in turn, for window
// tests that drive the whole program.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <initializer_list>

namespace tavro::testsupport {

// Each step waits until a window of its objectName is the active modal
// one. Message boxes are left to the MessageBoxDriver. An action must not
// block: it clicks what opens the next window with ClickLater. Past the
// time limit every dialog still open is rejected, so that a failing test
// ends.
class ModalScript : public QObject {
 public:
  struct Step {
    QString window;
    std::function<void(QWidget&)> act;
  };

  explicit ModalScript(std::initializer_list<Step> steps) : steps_(steps) {
    connect(&timer_, &QTimer::timeout, this, &ModalScript::Poll);
    timer_.start(20);
    clock_.start();
  }
  bool Done() const { return steps_.empty(); }
  QString Next() const { return steps_.empty() ? QString() : steps_.front().window; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (clock_.elapsed() > 120000) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
      return;
    }
    if (!modal || steps_.empty() || modal->objectName() != steps_.front().window) return;
    const Step step = steps_.front();
    steps_.pop_front();
    step.act(*modal);
  }

  std::deque<Step> steps_;
  QTimer timer_;
  QElapsedTimer clock_;
};

inline void ClickLater(QAbstractButton* button) {
  QVERIFY(button);
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

}  // namespace tavro::testsupport
