// The lock that keeps a home to one running reader: an advisory lock on a
// file in the home, which the kernel drops with the process however it
// ends, so a crash or a kill never leaves a home locked.
#pragma once

#include <string>
#include <sys/types.h>

namespace tavro {

class HomeLock {
 public:
  enum class State {
    Held,           // this process holds the home
    HeldElsewhere,  // another process does
    Unavailable,    // the file system offers no lock: the reader runs unguarded
  };

  // Locks `path` (created for the user alone when missing) and, once held,
  // writes this process's id into it.
  static HomeLock Take(const std::string& path);
  HomeLock() = default;
  ~HomeLock();
  HomeLock(HomeLock&& other) noexcept;
  HomeLock& operator=(HomeLock&& other) noexcept;
  HomeLock(const HomeLock&) = delete;
  HomeLock& operator=(const HomeLock&) = delete;

  State Status() const { return state_; }
  // With HeldElsewhere: the process id the holder wrote; 0 when unknown.
  pid_t Holder() const { return holder_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  pid_t holder_ = 0;
};

// The name of a running process ("tavro"), empty when unknown.
std::string ProcessName(pid_t pid);

}  // namespace tavro
