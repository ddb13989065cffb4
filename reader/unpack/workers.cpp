#include "reader/unpack/workers.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavro {
namespace {

struct Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
  std::shared_ptr<StopSignal> own;
};

class Workers {
 public:
  ~Workers() { StopAll(); }

  bool Start(std::function<void(const StopSignal&)> work, std::shared_ptr<StopSignal> own) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Join the workers that have finished, so the list stays short.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (*it->done) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      std::thread thread([this, done, own, work = std::move(work)] {
        work(own ? *own : stop_);
        *done = true;
      });
      workers_.push_back({std::move(thread), done, std::move(own)});
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  void StopAll() {
    stop_.Raise();
    std::list<Worker> running;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running.swap(workers_);
    }
    for (auto& worker : running) {
      if (worker.own) worker.own->Raise();
    }
    for (auto& worker : running) worker.thread.join();
    stop_.Clear();
  }

 private:
  std::mutex mutex_;
  std::list<Worker> workers_;
  StopSignal stop_;
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

}  // namespace

bool StartWorker(std::function<void(const StopSignal& stop)> work,
                 std::shared_ptr<StopSignal> own) {
  return TheWorkers().Start(std::move(work), std::move(own));
}

void StopPacketWork() { TheWorkers().StopAll(); }

}  // namespace tavro
