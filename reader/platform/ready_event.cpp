/*
 * Guards one flag with a mutex and wakes all waiters when it is set; waiting does not clear it.
 */
#include "reader/platform/ready_event.h"

namespace tavro {

void ReadyEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  isPosted_ = false;
}

void ReadyEvent::Post() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    isPosted_ = true;
  }
  posted_.notify_all();
}

void ReadyEvent::Wait() const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Testing the flag covers both a Post that came before the wait and spurious wakeups.
  posted_.wait(lock, [this] { return isPosted_; });
}

bool ReadyEvent::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return posted_.wait_for(lock, timeout, [this] { return isPosted_; });
}

bool ReadyEvent::IsPosted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return isPosted_;
}

}  // namespace tavro
