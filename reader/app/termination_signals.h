// SIGTERM and SIGHUP (the session or the terminal ending) turned into the
// main window's unattended close, run from the event loop: the handler only
// writes a byte into a socket pair whose other end the loop watches.
#pragma once

#include <QObject>
#include <QPointer>
#include <csignal>

class QSocketNotifier;

namespace tavro {

class MainWindow;

class TerminationSignals : public QObject {
 public:
  // One at a time; the handlers found before come back on destruction.
  explicit TerminationSignals(MainWindow& main);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the socket pair or a handler could not be set up; the
  // signals then end the program as they would without it.
  bool IsInstalled() const { return installed_; }

 private:
  void SignalArrived();

  QPointer<MainWindow> main_;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previousTerm_ = {};
  struct sigaction previousHangUp_ = {};
  bool installed_ = false;
};

}  // namespace tavro
