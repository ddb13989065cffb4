// Crash safety of the stored replies: a child process runs one of the
// reader's operations on them (storing, re-addressing, deleting, packing
// with zip) and is killed with SIGKILL at a random moment. After the
// recovery the reader's start runs, the files must be those before the
// operation or those it leaves, the latter whenever the child said it had
// finished: every index record names a whole reply, the replies are those
// of a prefix of the operations, and nothing else is lost.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "reader/packing/reply_recovery.h"
#include "reader/settings/program_options.h"
#include "tests/robustness/reply_home.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, std::string>;

constexpr int kTimedRuns = 5;

struct Operation {
  const char* name;
  std::function<bool(const ReplyHome&)> run;
};

// Lines of 70 characters, `length` bytes in all.
std::string Text(std::size_t length, char letter) {
  std::string text;
  while (text.size() < length) text += text.size() % 71 == 70 ? '\n' : letter;
  return text;
}

// The replies pass through every path: the first one of a BBS, long ones
// whose write spans many pages, UTF-8 ones with their sections, deletions of
// one of several and of the only one, and packing into no packet, merged
// with one, and replacing one.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"store the first reply", [](const ReplyHome& h) { return h.Append("One", Text(300, 'a')); }},
      {"store a long reply", [](const ReplyHome& h) { return h.Append("Two", Text(60000, 'b')); }},
      {"store a third", [](const ReplyHome& h) { return h.Append("Three", Text(2000, 'c')); }},
      {"store a UTF-8 one",
       [](const ReplyHome& h) { return h.AppendUtf8("Vier", Text(700, 'u')); }},
      {"re-address the second", [](const ReplyHome& h) { return h.Readdress(1, "Two again"); }},
      {"re-address the UTF-8 one", [](const ReplyHome& h) { return h.Readdress(3, "Vier!"); }},
      {"delete the first of four", [](const ReplyHome& h) { return h.Delete(0); }},
      {"store another UTF-8 one",
       [](const ReplyHome& h) { return h.AppendUtf8("F\xC3\xBCnf", Text(3000, 'v')); }},
      {"delete a UTF-8 one of four", [](const ReplyHome& h) { return h.Delete(2); }},
      {"store a fourth", [](const ReplyHome& h) { return h.Append("Four", Text(9000, 'd')); }},
      {"delete the last of four", [](const ReplyHome& h) { return h.Delete(3); }},
      {"pack into a new packet", [](const ReplyHome& h) { return h.Pack(true); }},
      {"store after packing", [](const ReplyHome& h) { return h.Append("Five", Text(500, 'e')); }},
      {"store a long one", [](const ReplyHome& h) { return h.Append("Six", Text(40000, 'f')); }},
      {"pack merging the packet", [](const ReplyHome& h) { return h.Pack(true); }},
      {"store one more", [](const ReplyHome& h) { return h.Append("Seven", Text(100, 'g')); }},
      {"delete the only reply", [](const ReplyHome& h) { return h.Delete(0); }},
      {"store again", [](const ReplyHome& h) { return h.Append("Eight", Text(5000, 'h')); }},
      {"re-address it", [](const ReplyHome& h) { return h.Readdress(0, "Eight again"); }},
      {"pack replacing the packet", [](const ReplyHome& h) { return h.Pack(false); }},
  };
  return operations;
}

unsigned Setting(const char* name, unsigned fallback) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

enum class Ended { Unknown, Finished, Failed };

// What the parent and the child share: the start signal and the end the
// child reports. Both wait by spinning, so that the kill comes as long
// after the start as asked, however short.
struct Handshake {
  std::atomic<bool> ready{false};
  std::atomic<bool> go{false};
  std::atomic<int> ended{static_cast<int>(Ended::Unknown)};
};

// Runs the operation in a child process and kills it `delay` after it
// starts (never, without one; then `took` gets how long it ran). The child
// runs it once first on `rehearsal`, a copy of the home: a forked child
// copies each page it first writes to, and the kills are to land among the
// operation's own calls. What the child started (the archiver) goes on
// alone, as after a crash of the reader, and its end is awaited: this
// process is made the subreaper of its descendants.
Ended RunInChild(const Operation& operation, const ReplyHome& home, const std::string& rehearsal,
                 std::optional<Clock::duration> delay, Clock::duration* took = nullptr) {
  void* shared =
      mmap(nullptr, sizeof(Handshake), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return Ended::Failed;
  auto* handshake = new (shared) Handshake;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(rehearsal.c_str()) != 0 || !operation.run(home) || chdir(home.Path().c_str()) != 0) {
      _exit(1);
    }
    handshake->ready = true;
    while (!handshake->go) {
    }
    const bool done = operation.run(home);
    handshake->ended = static_cast<int>(done ? Ended::Finished : Ended::Failed);
    _exit(0);
  }
  bool reaped = pid < 0;
  while (!reaped && !handshake->ready) reaped = waitpid(pid, nullptr, WNOHANG) == pid;
  const auto start = Clock::now();
  handshake->go = true;
  if (!reaped && delay) {
    const auto until = start + *delay;
    while (Clock::now() < until) {
    }
    kill(pid, SIGKILL);
  }
  // Without a kill, until the child reports or dies without a report.
  while (!delay && !reaped && handshake->ended == static_cast<int>(Ended::Unknown)) {
    reaped = waitpid(pid, nullptr, WNOHANG) == pid;
  }
  if (took) *took = Clock::now() - start;
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
  const auto ended = handshake->ready ? static_cast<Ended>(handshake->ended.load()) : Ended::Failed;
  munmap(shared, sizeof(Handshake));
  return ended;
}

// The home and the rehearsal's copy of it as `saved` holds them.
bool Restore(const std::string& saved, const std::string& home, const std::string& rehearsal) {
  RemoveEntries(home);
  RemoveEntries(rehearsal);
  return CopyEntries(saved, home) && CopyEntries(saved, rehearsal);
}

std::string Differences(const Files& found, const Files& wanted) {
  std::string out;
  for (const auto& [name, bytes] : found) {
    const auto other = wanted.find(name);
    if (other == wanted.end()) {
      out += " +" + name;
    } else if (other->second != bytes) {
      out += " ~" + name;
    }
  }
  for (const auto& entry : wanted) {
    if (!found.count(entry.first)) out += " -" + entry.first;
  }
  return out;
}

bool PutRight(const BbsRecovery& recovery) {
  for (const ReplyFinding finding : recovery.replies) {
    if (finding == ReplyFinding::CannotRepair) return false;
  }
  return recovery.packing != PackingFinding::Unfinished;
}

TEST(CrashTest, AKilledOperationLeavesItsStartOrItsEnd) {
  // On tmpfs a sync costs nothing, so the kills land among the calls that
  // change the files rather than in waits for the disk; a kill leaves the
  // same files on any file system.
  struct stat memory;
  if (stat("/dev/shm", &memory) == 0 && S_ISDIR(memory.st_mode) && access("/dev/shm", W_OK) == 0) {
    setenv("TMPDIR", "/dev/shm", 1);
  }
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const unsigned runs = Setting("TAVRO_KILL_RUNS", 1000);
  const unsigned seed = Setting("TAVRO_KILL_SEED", 17017);
  std::printf("kill test: seed %u (TAVRO_KILL_SEED), %u kills (TAVRO_KILL_RUNS)\n", seed, runs);

  ReplyHome home;
  ASSERT_FALSE(home.Path().empty());
  const auto& operations = Operations();
  // The files between the operations, each run to its end; the start
  // finds nothing to put right in any of them.
  const std::string rehearsal = home.Scratch("rehearsal");
  std::vector<Files> states{home.Files()};
  std::vector<std::string> saved;
  std::vector<Clock::duration> durations;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    saved.push_back(home.Scratch("before-" + std::to_string(i)));
    ASSERT_TRUE(CopyEntries(home.Path(), saved.back()));
    // The shortest of a few runs: a run now and then takes far longer, the
    // system being busy elsewhere.
    std::vector<Clock::duration> took(kTimedRuns);
    for (auto& time : took) {
      ASSERT_TRUE(Restore(saved.back(), home.Path(), rehearsal));
      ASSERT_EQ(RunInChild(operations[i], home, rehearsal, std::nullopt, &time), Ended::Finished)
          << operations[i].name;
    }
    durations.push_back(*std::min_element(took.begin(), took.end()));
    states.push_back(home.Files());
    ASSERT_NE(states[i], states[i + 1]) << operations[i].name;
    EXPECT_TRUE(RecoverStoredReplies(ReplyHome::kOutbound).empty()) << operations[i].name;
  }

  struct Tally {
    unsigned kills = 0, atStart = 0, atEnd = 0, putRight = 0;
  };
  std::vector<Tally> tally(operations.size());
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, 1.5);  // some after the end, too
  unsigned failures = 0;
  const auto begun = Clock::now();
  for (unsigned run = 0; run < runs && failures < 5; ++run) {
    const std::size_t i = random() % operations.size();
    const auto delay = std::chrono::duration_cast<Clock::duration>(durations[i] * moment(random));
    ASSERT_TRUE(Restore(saved[i], home.Path(), rehearsal));
    const Ended ended = RunInChild(operations[i], home, rehearsal, delay);
    const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
    const Files files = home.Files();

    const std::string where =
        std::string(operations[i].name) + ", kill " + std::to_string(run) + " after " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
        " us";
    const bool atStart = files == states[i], atEnd = files == states[i + 1];
    if (ended == Ended::Failed || !(atEnd || (atStart && ended == Ended::Unknown))) {
      ++failures;
      ADD_FAILURE() << where << (ended == Ended::Failed ? ": the operation failed" : "")
                    << (ended == Ended::Finished ? ": it had finished" : "")
                    << "\n  against its start:" << Differences(files, states[i])
                    << "\n  against its end:" << Differences(files, states[i + 1]);
    }
    for (const BbsRecovery& recovery : recoveries) {
      EXPECT_TRUE(PutRight(recovery)) << where << "\n" << RecoveryReport(recoveries);
    }
    EXPECT_TRUE(RecoverStoredReplies(ReplyHome::kOutbound).empty()) << where;
    Tally& counts = tally[i];
    ++counts.kills;
    counts.atStart += atStart;
    counts.atEnd += atEnd;
    counts.putRight += !recoveries.empty();
  }

  const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
  std::printf("%-28s %6s %9s %7s %10s\n", "operation", "kills", "at start", "at end", "put right");
  for (std::size_t i = 0; i < operations.size(); ++i) {
    std::printf("%-28s %6u %9u %7u %10u\n", operations[i].name, tally[i].kills, tally[i].atStart,
                tally[i].atEnd, tally[i].putRight);
  }
  std::printf("%u kills in %.1f s; each operation as it ran in a child:\n", runs, seconds);
  for (std::size_t i = 0; i < operations.size(); ++i) {
    std::printf("  %-28s %8lld us\n", operations[i].name,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(durations[i]).count()));
  }
}

// A reader killed while its archiver packs takes the archiver along, so
// that no packet is written after the next start's recovery. The archiver
// here tells its process id and waits, as a slow zip would.
TEST(CrashTest, AKilledReaderTakesItsArchiverAlong) {
  ReplyHome home;
  ASSERT_TRUE(home.Append("One", Text(300, 'a')));
  const Files stored = home.Files();
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const std::string archiver = home.Scratch("bin") + "/slowzip";
  ASSERT_TRUE(testsupport::WriteFileBytes(
      archiver, "#!/bin/sh\necho $$ >&" + std::to_string(told[1]) + "\nexec sleep 60\n"));
  ASSERT_EQ(chmod(archiver.c_str(), 0700), 0);
  Options().zipCommand = archiver;
  std::fflush(nullptr);
  const pid_t reader = fork();
  if (reader == 0) {
    close(told[0]);
    home.Pack(true);
    _exit(0);
  }
  close(told[1]);
  std::string said;
  char c;
  while (read(told[0], &c, 1) == 1 && c != '\n') said += c;
  close(told[0]);
  const pid_t zip = static_cast<pid_t>(std::atoi(said.c_str()));
  ASSERT_GT(zip, 0) << "the archiver did not start";
  const int zipEnd = static_cast<int>(syscall(SYS_pidfd_open, zip, 0));
  ASSERT_GE(zipEnd, 0);
  ASSERT_EQ(kill(reader, SIGKILL), 0);
  ASSERT_EQ(waitpid(reader, nullptr, 0), reader);
  pollfd entry{zipEnd, POLLIN, 0};
  const bool ended = poll(&entry, 1, 10000) == 1;
  EXPECT_TRUE(ended) << "the archiver outlived the reader";
  if (!ended) kill(zip, SIGKILL);
  close(zipEnd);
  // The archiver is this process's to reap where it is the subreaper.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }

  const auto recoveries = RecoverStoredReplies(ReplyHome::kOutbound);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0].packing, PackingFinding::Undone);
  EXPECT_EQ(home.Files(), stored);
}

}  // namespace
}  // namespace tavro
