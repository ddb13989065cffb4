// What the editor-session tests share: fake editors written as scripts, the
// record of ended sessions, and the fifos that hold a fake editor until the
// test lets it go.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "reader/compose/edit_session.h"
#include "tests/support/temp_dir.h"

namespace tavro::testsupport {

inline std::string MakeScript(const TempDir& dir, const std::string& name,
                              const std::string& body) {
  EXPECT_TRUE(dir.Write(name, "#!/bin/sh\n" + body));
  chmod(dir.File(name).c_str(), 0755);
  return dir.File(name);
}

// A fake editor that reads one line from "<its file>.go" and appends it to
// its file: it runs until the test releases it.
inline std::string MakeWaitingEditor(const TempDir& dir) {
  return MakeScript(dir, "waiting editor",
                    "read go < \"$1.go\"\nprintf '%s\\n' \"$go\" >> \"$1\"\n");
}

// The fifo that holds back a waiting editor working on `file`. Release
// writes the line it gets; the fifo stays open for writing until the
// object goes, so the line waits for an editor that has not opened it yet.
class Hold {
 public:
  explicit Hold(const std::string& file) : path_(file + ".go") {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0) << path_;
  }
  ~Hold() {
    if (fd_ >= 0) close(fd_);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  void Release(const std::string& line) {
    fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);  // never blocks, reader or not
    ASSERT_GE(fd_, 0);
    const std::string text = line + "\n";
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The ids the watcher reported, in order.
class EndedSessions {
 public:
  void Add(EditSessionId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.push_back(id);
    changed_.notify_all();
  }
  // The ids once `count` have come; a generous limit keeps a broken watcher
  // from hanging the suite.
  std::vector<EditSessionId> WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return ids_.size() >= count; });
    return ids_;
  }
  std::vector<EditSessionId> Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<EditSessionId> ids_;
};

}  // namespace tavro::testsupport
