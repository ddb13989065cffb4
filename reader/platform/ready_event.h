// An event between threads that stays posted until it is reset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavro {

// An event that stays posted until it is reset; waiters block until then.
// What a thread writes before Post is visible to whoever has waited.
class ReadyEvent {
 public:
  void Reset();
  void Post();
  void Wait() const;
  bool WaitFor(std::chrono::milliseconds timeout) const;  // true when posted
  bool IsPosted() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable posted_;
  bool isPosted_ = false;
};

}  // namespace tavro
