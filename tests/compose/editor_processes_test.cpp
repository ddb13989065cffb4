#include "reader/compose/editor_processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <unistd.h>

#include "reader/platform/process.h"
#include "tests/compose/editor_test_support.h"

namespace tavro {
namespace {

using testsupport::Hold;
using testsupport::MakeScript;
using testsupport::TempDir;

TEST(ProcessTree, HoldsTheProcessAndWhatItStarted) {
  TempDir dir;
  // Starts a waiting child and tells its process id through a fifo.
  const std::string script = MakeScript(dir, "terminal",
                                        "sh -c 'read go < \"$0.go\"' \"$1\" &\n"
                                        "echo $! > \"$2\"\nwait\n");
  const std::string held = dir.File("held");
  const std::string told = dir.File("told");
  Hold hold(held);
  ASSERT_EQ(mkfifo(told.c_str(), 0600), 0);
  const int toldFd = open(told.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(toldFd, 0);

  Child parent = Child::Start(script, {script, held, told}, SpawnOptions{});
  ASSERT_TRUE(parent.Running());
  pollfd entry{toldFd, POLLIN, 0};
  ASSERT_EQ(poll(&entry, 1, 60000), 1);
  char text[32] = {};
  ASSERT_GT(read(toldFd, text, sizeof text - 1), 0);
  close(toldFd);
  const pid_t child = static_cast<pid_t>(std::atoi(text));

  const std::vector<pid_t> tree = ProcessTree(parent.Pid());
  EXPECT_EQ(tree, (std::vector<pid_t>{parent.Pid(), child}));
  EXPECT_EQ(ProcessTree(child), std::vector<pid_t>{child});
  const std::vector<pid_t> ours = ProcessTree(getpid());
  EXPECT_EQ(ours.front(), getpid());
  EXPECT_NE(std::find(ours.begin(), ours.end(), child), ours.end());

  const pid_t ended = parent.Pid();
  hold.Release("go");
  EXPECT_EQ(parent.Wait(), WaitResult::Ended);
  EXPECT_TRUE(ProcessTree(ended).empty());
}

}  // namespace
}  // namespace tavro
