#include "reader/search/index_worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "reader/browse/bbs_list_rows.h"
#include "reader/search/search_index.h"

namespace tavro {

IndexWorker::IndexWorker(std::string databasePath)
    : databasePath_(std::move(databasePath)), thread_([this] { Run(); }) {}

IndexWorker::~IndexWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true);
    cancelCurrent_.store(true);
  }
  changed_.notify_all();
  thread_.join();
}

void IndexWorker::Index(const std::string& directory) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back({Task::kIndex, {directory}});
  }
  changed_.notify_all();
}

void IndexWorker::Refresh(std::vector<std::string> directories) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back({Task::kRefresh, std::move(directories)});
  }
  changed_.notify_all();
}

void IndexWorker::RefreshHome() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back({Task::kRefreshHome, {}});
  }
  changed_.notify_all();
}

bool IndexWorker::Remove(const std::string& directory) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Task& task : tasks_) {
      auto& d = task.directories;
      d.erase(std::remove(d.begin(), d.end(), directory), d.end());
    }
    if (current_ == directory) cancelCurrent_.store(true);
  }
  // A connection of its own: the worker's may be inside another BBS's
  // transaction, which this one waits for.
  std::unique_ptr<SearchIndex> index = SearchIndex::OpenForSearch(databasePath_);
  return !index || index->RemoveBbs(directory);
}

bool IndexWorker::Idle() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.empty() && !busy_;
}

void IndexWorker::WaitIdle() const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void IndexWorker::Perform(SearchIndex& index, Task& task) {
  std::vector<std::string> work = task.directories;
  if (task.kind != Task::kIndex) {
    const std::set<std::string> listed(work.begin(), work.end());
    for (const std::string& indexed : index.IndexedBbses()) {
      if (!listed.count(indexed)) index.RemoveBbs(indexed);
    }
    work.erase(std::remove_if(work.begin(), work.end(),
                              [&](const std::string& d) { return index.IsCurrent(d); }),
               work.end());
  }
  for (const std::string& directory : work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_.load()) return;
      current_ = directory;
      cancelCurrent_.store(false);
    }
    index.IndexBbs(directory, cancelCurrent_);
    const std::lock_guard<std::mutex> lock(mutex_);
    current_.clear();
  }
}

void IndexWorker::Run() {
  // The lowest priority for this thread alone: on Linux a thread has a
  // nice value of its own.
  setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
  std::string error;
  std::unique_ptr<SearchIndex> index;
  for (;;) {
    Task task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_.load() || !tasks_.empty(); });
      if (stop_.load()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
    }
    if (task.kind == Task::kRefreshHome) {
      for (const auto& bbs : ScanBbsDirectories()) task.directories.push_back(bbs->directory);
    }
    // A home without a BBS gets no database until it has one to index.
    const bool nothingToDo = task.directories.empty() && ::access(databasePath_.c_str(), F_OK) != 0;
    if (!index && !nothingToDo) index = SearchIndex::Open(databasePath_, error);
    if (index) Perform(*index, task);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace tavro
