// Keeps the search index in step with the BBS directories, on a thread of
// its own at the lowest priority so that it yields to the reading windows:
// a BBS is indexed after its packet is unpacked, and at start-up every BBS
// the index does not hold as it now is. Forgetting a BBS happens at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavro {

class SearchIndex;

class IndexWorker {
 public:
  // The database at `databasePath` is opened (checked, and made anew when
  // damaged) on the worker's thread.
  explicit IndexWorker(std::string databasePath);
  // Stops at once: an index being made is left as it was before.
  ~IndexWorker();
  IndexWorker(const IndexWorker&) = delete;
  IndexWorker& operator=(const IndexWorker&) = delete;

  // Indexes the BBS anew (after an unpack), after what is queued.
  void Index(const std::string& directory);
  // Indexes each of the BBSes the index does not hold as it now is, and
  // forgets those it holds that are not among them.
  void Refresh(std::vector<std::string> directories);
  // The same for the BBS directories of the home (the current directory),
  // listed on the worker's thread.
  void RefreshHome();
  // Forgets the BBS (deleted, or its messages deleted) before returning;
  // queued work for it is dropped and work on it stopped. False when the
  // database could not be changed.
  bool Remove(const std::string& directory);
  // Whether every BBS asked for so far is indexed (or failed to be).
  bool Idle() const;
  // Waits until Idle; for tests and the benchmarks.
  void WaitIdle() const;
  const std::string& DatabasePath() const { return databasePath_; }

 private:
  struct Task {
    enum Kind { kIndex, kRefresh, kRefreshHome } kind;
    std::vector<std::string> directories;  // kRefreshHome: listed when it runs
  };
  void Run();
  void Perform(SearchIndex& index, Task& task);

  std::string databasePath_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Task> tasks_;
  std::string current_;         // the directory being indexed, under mutex_
  std::atomic<bool> cancelCurrent_{false};
  std::atomic<bool> stop_{false};
  bool busy_ = false;
  std::thread thread_;
};

}  // namespace tavro
