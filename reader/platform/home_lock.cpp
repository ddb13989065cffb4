#include "reader/platform/home_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// A process id in decimal with its line feed is far shorter.
constexpr std::size_t kHolderTextLimit = 32;

pid_t ReadHolder(int fd) {
  char text[kHolderTextLimit + 1] = {};
  const ssize_t length = pread(fd, text, kHolderTextLimit, 0);
  if (length <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 && end != text ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

HomeLock HomeLock::Take(const std::string& path) {
  HomeLock lock;
  // Close-on-exec: an editor the reader started must not keep the home
  // locked after the reader has gone.
  lock.fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock.fd_ < 0) return lock;
  int result = 0;
  do {
    result = flock(lock.fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    lock.state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    if (lock.state_ == State::HeldElsewhere) lock.holder_ = ReadHolder(lock.fd_);
    close(lock.fd_);
    lock.fd_ = -1;
    return lock;
  }
  lock.state_ = State::Held;
  const std::string pid = std::to_string(getpid()) + "\n";
  // Only the message of a later start reads it: a failed write costs that
  // message the number, nothing else.
  if (ftruncate(lock.fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(lock.fd_, pid.data(), pid.size(), 0);
  }
  return lock;
}

HomeLock::~HomeLock() {
  if (fd_ >= 0) close(fd_);
}

HomeLock::HomeLock(HomeLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(other.state_), holder_(other.holder_) {}

HomeLock& HomeLock::operator=(HomeLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = other.state_;
    holder_ = other.holder_;
  }
  return *this;
}

std::string ProcessName(pid_t pid) {
  if (pid <= 0) return {};
  // The kernel gives this file no size: it is read, not measured.
  const File comm = File::Open("/proc/" + std::to_string(pid) + "/comm", OpenMode::Read);
  char text[64] = {};
  const long long length = comm ? comm.ReadAt(0, text, sizeof text - 1) : -1;
  std::string name(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

}  // namespace tavro
