#include "reader/platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits.h>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "reader/platform/write_confinement.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

std::string MakeScript(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.File(name);
  EXPECT_TRUE(dir.Write(name, "#!/bin/sh\n" + body));
  chmod(path.c_str(), 0755);
  return path;
}

// A process that has ended and been reaped is gone; one whose parent died
// first may linger as a zombie until init collects it. A killed process
// takes a moment to end, so this waits up to ten seconds.
bool ProcessIsGone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close != std::string::npos && stat.compare(close, 3, ") Z") == 0) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

class PathGuard {
 public:
  explicit PathGuard(const std::string& path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathGuard() {
    if (had_) {
      setenv("PATH", old_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(Process, SettingsSplitAsAShellSplitsWords) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* setting;
    std::optional<Words> words;
  } cases[] = {
      {"zip -j", Words{"zip", "-j"}},
      {"  lha\t -q  ", Words{"lha", "-q"}},
      {"\"/opt/my tools/unzip\" -q", Words{"/opt/my tools/unzip", "-q"}},
      {"'it''s' a\\ b", Words{"its", "a b"}},
      {"\"a\\\"b\\\\c\\d\"", Words{"a\"b\\c\\d"}},
      {"'$HOME' $HOME * ;rm", Words{"$HOME", "$HOME", "*", ";rm"}},
      {"\"\" x", Words{"", "x"}},
      {"", Words{}},
      {"\"open", std::nullopt},
      {"'open", std::nullopt},
      {"trailing\\", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitWords(c.setting), c.words) << c.setting;
}

TEST(Process, ProgramsAreFoundBesideTheReaderThenOnAbsolutePathEntries) {
  TempDir dir;
  const std::string onPath = dir.MakeDirectory("bin");
  const std::string here = dir.MakeDirectory("here");
  MakeScript(dir, "bin/probe-tool", "exit 0\n");
  MakeScript(dir, "here/only-here", "exit 0\n");
  ASSERT_TRUE(dir.Write("bin/not-executable", "#!/bin/sh\n"));

  // A copy beside this test program wins over the one on PATH.
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string own(self, static_cast<std::size_t>(n));
  own = own.substr(0, own.rfind('/'));
  const std::string besideName = "probe-beside-" + std::to_string(getpid());
  const std::string beside = own + "/" + besideName;
  ASSERT_TRUE(testsupport::WriteFileBytes(beside, "#!/bin/sh\n"));
  chmod(beside.c_str(), 0755);
  MakeScript(dir, "bin/" + besideName, "exit 0\n");

  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(here.c_str()), 0);
  {
    PathGuard path(std::string(".:relative:") + onPath + "/");
    EXPECT_EQ(FindProgram("probe-tool"), onPath + "/probe-tool");
    EXPECT_EQ(FindProgram(besideName), beside);
    EXPECT_EQ(FindProgram("only-here"), "");  // the current directory is never searched
    EXPECT_EQ(FindProgram("not-executable"), "");
    EXPECT_EQ(FindProgram("./only-here"), "./only-here");  // a name with "/" as given
    EXPECT_EQ(FindProgram(onPath + "/missing"), "");
    EXPECT_EQ(FindProgram(""), "");

    const auto command = ParseProgramSetting("probe-tool -x 'a b'");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->path, onPath + "/probe-tool");
    EXPECT_EQ(command->arguments, (std::vector<std::string>{"probe-tool", "-x", "a b"}));
    EXPECT_FALSE(ParseProgramSetting("missing-tool -x"));
    EXPECT_FALSE(ParseProgramSetting("   "));
    EXPECT_FALSE(ParseProgramSetting("'probe-tool"));
  }
  unlink(beside.c_str());
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(Process, ChildGetsItsArgumentsVerbatimAndItsWorkingDirectory) {
  TempDir dir;
  const std::string work = dir.MakeDirectory("work");
  const std::string script =
      MakeScript(dir, "echo-args",
                 "pwd > args\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> args; done\nexit 7\n");
  Child child = Child::Start(script, {"echo-args", "a b", "$HOME", "*", ";rm -rf x", ""},
                             SpawnOptions{work, true});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), WaitResult::Ended);
  EXPECT_EQ(child.ExitCode(), 7);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(ReadFileBytes(work + "/args"), work + "\n[a b]\n[$HOME]\n[*]\n[;rm -rf x]\n[]\n");
}

TEST(Process, ChildThatCannotStartSaysWhy) {
  TempDir dir;
  Child missing = Child::Start(dir.File("missing"), {"missing"}, SpawnOptions{});
  EXPECT_FALSE(missing.Started());
  EXPECT_EQ(missing.Error(), ENOENT);
  EXPECT_EQ(missing.Wait(), WaitResult::Ended);

  Child noDirectory = Child::Start("/bin/true", {"true"}, SpawnOptions{dir.File("gone"), true});
  EXPECT_FALSE(noDirectory.Started());
  EXPECT_NE(noDirectory.Error(), 0);
}

// A confined child changes what is beneath its directory and nothing else,
// through a link neither; it may still write to /dev/null, and its temporary
// files go where it is told.
TEST(Process, ConfinedChildWritesBeneathItsDirectoryOnly) {
  if (!WriteConfinement::Beneath("/").Active()) GTEST_SKIP() << "no Landlock in this kernel";
  TempDir dir;
  const std::string room = dir.MakeDirectory("room");
  const std::string beside = dir.MakeDirectory("beside");
  ASSERT_TRUE(dir.Write("beside/kept", "kept"));
  ASSERT_EQ(symlink(beside.c_str(), (room + "/link").c_str()), 0);
  const std::string script =
      "echo in > inside; mkdir sub && echo in > sub/deeper; echo x > /dev/null && echo null >> inside\n"
      "echo x > ../beside/new; echo x > link/through; echo x >> ../beside/kept; rm ../beside/kept\n"
      "mv inside ../beside/moved; printf '%s' \"$TMPDIR\" > tmp\n";
  SpawnOptions options{room, true, true};
  options.writesOnlyBeneath = room;
  options.temporaryDirectory = room + "/t";
  Child child = Child::Start("/bin/sh", {"sh", "-c", script}, options);
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(10000), WaitResult::Ended);
  EXPECT_EQ(ReadFileBytes(room + "/inside"), "in\nnull\n");
  EXPECT_EQ(ReadFileBytes(room + "/sub/deeper"), "in\n");
  EXPECT_EQ(ReadFileBytes(room + "/tmp"), room + "/t");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(beside)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadFileBytes(beside + "/kept"), "kept");
}

TEST(Process, QuietChildReadsNothing) {
  TempDir dir;
  // Would wait on the terminal (or the test runner's input) if stdin were inherited.
  Child child = Child::Start("/bin/sh", {"sh", "-c", "cat > got; echo done >> got"},
                             SpawnOptions{dir.Path(), true});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(10000), WaitResult::Ended);
  EXPECT_EQ(ReadFileBytes(dir.File("got")), "done\n");
}

TEST(Process, WaitReturnsAsSoonAsTheChildEnds) {
  const auto start = std::chrono::steady_clock::now();
  Child child = Child::Start("/bin/true", {"true"}, SpawnOptions{});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(30000), WaitResult::Ended);
  EXPECT_EQ(child.ExitCode(), 0);
  // Far below the 30 s limit, with room for a slow, loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Process, HangingChildIsCutOffWithWhateverItStarted) {
  TempDir dir;
  // The shell starts a grandchild and waits for it, as kivex waits for unzip.
  Child child = Child::Start("/bin/sh", {"sh", "-c", "sleep 60 & echo $! > pid; wait"},
                             SpawnOptions{dir.Path(), true});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(200), WaitResult::TimedOut);
  EXPECT_TRUE(child.Running());

  StopSignal stop;
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.Raise();
  });
  EXPECT_EQ(child.Wait(-1, &stop), WaitResult::Stopped);
  stopper.join();
  EXPECT_TRUE(stop.Raised());

  const pid_t grandchild = std::atoi(ReadFileBytes(dir.File("pid")).c_str());
  ASSERT_GT(grandchild, 0);
  child.Kill();
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.ExitCode(), -1);
  EXPECT_TRUE(ProcessIsGone(grandchild));

  stop.Clear();
  EXPECT_FALSE(stop.Raised());
}

TEST(Process, KillingAChildThatHasEndedStopsWhatItLeftRunning) {
  TempDir dir;
  Child child = Child::Start("/bin/sh", {"sh", "-c", "sleep 60 & echo $! > pid"},
                             SpawnOptions{dir.Path(), true});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), WaitResult::Ended);
  const pid_t grandchild = std::atoi(ReadFileBytes(dir.File("pid")).c_str());
  ASSERT_GT(grandchild, 0);
  EXPECT_EQ(kill(grandchild, 0), 0);  // still running
  child.Kill();
  EXPECT_TRUE(ProcessIsGone(grandchild));
}

TEST(Process, DroppingAChildKillsIt) {
  TempDir dir;
  {
    Child child = Child::Start("/bin/sh", {"sh", "-c", "echo $$ > pid; exec sleep 60"},
                               SpawnOptions{dir.Path(), true});
    ASSERT_TRUE(child.Running());
    Child moved = std::move(child);
    EXPECT_FALSE(child.Running());
    ASSERT_TRUE(moved.Running());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadFileBytes(dir.File("pid")).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }
  const pid_t pid = std::atoi(ReadFileBytes(dir.File("pid")).c_str());
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(ProcessIsGone(pid));
}

}  // namespace
}  // namespace tavro
