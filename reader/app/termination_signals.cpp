#include "reader/app/termination_signals.h"

#include <sys/socket.h>

#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

#include "reader/shell/windows/main_window.h"

namespace tavro {
namespace {

// Both ends of the socket pair; -1 while no TerminationSignals exists. The
// handler reads only these.
int signalSockets[2] = {-1, -1};

void WriteWakeUp(int) {
  const int saved = errno;
  const char byte = 1;
  // A full socket already holds a wake-up: the byte may be dropped.
  [[maybe_unused]] const ssize_t written = write(signalSockets[1], &byte, 1);
  errno = saved;
}

void CloseSockets() {
  for (int& socket : signalSockets) {
    if (socket >= 0) close(socket);
    socket = -1;
  }
}

}  // namespace

TerminationSignals::TerminationSignals(MainWindow& main) : main_(&main) {
  if (signalSockets[0] >= 0) return;  // another one is installed
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets) != 0) {
    signalSockets[0] = signalSockets[1] = -1;
    return;
  }
  struct sigaction action = {};
  action.sa_handler = WriteWakeUp;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGTERM, &action, &previousTerm_) != 0) {
    CloseSockets();
    return;
  }
  if (sigaction(SIGHUP, &action, &previousHangUp_) != 0) {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    CloseSockets();
    return;
  }
  notifier_ = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::SignalArrived);
  installed_ = true;
}

TerminationSignals::~TerminationSignals() {
  if (!installed_) return;
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGHUP, &previousHangUp_, nullptr);
  delete notifier_;
  CloseSockets();
}

void TerminationSignals::SignalArrived() {
  char bytes[16];
  while (read(signalSockets[0], bytes, sizeof bytes) > 0) {
  }
  if (main_ && !main_->IsClosing()) main_->CloseUnattended();
}

}  // namespace tavro
