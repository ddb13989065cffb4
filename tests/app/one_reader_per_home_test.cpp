// One running reader per home, with the real program: a later start hands
// its packets to the running reader and ends without touching the home; a
// reader killed with SIGKILL leaves no lock behind; a holder that does not
// answer is named, and the later start still changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "reader/platform/home_lock.h"
#include "reader/shell/reader_instance.h"
#include "tavro_process.h"
#include "tests/support/temp_dir.h"

namespace tavro::testsupport {
namespace {

namespace fs = std::filesystem;

// Generous: a sanitizer build on a loaded machine starts slowly.
constexpr int kStartWait = 60000;
constexpr int kEndWait = 30000;

// Every entry below `root` with its size and modification time.
using Snapshot = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;
Snapshot Take(const std::string& root) {
  Snapshot snapshot;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    snapshot[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                       entry.last_write_time()};
  }
  return snapshot;
}

// What the test does as a later start would: hands `paths` over from the home.
bool HandOverFrom(const std::string& home, const std::vector<std::string>& paths = {}) {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(home.c_str()) != 0) return false;
  const bool answered = HandOverToRunningReader(paths, kHandOverWait);
  return chdir(here) == 0 && answered;
}

class OneReaderPerHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = scratch_.MakeDirectory("home");
    outputs_ = scratch_.MakeDirectory("outputs");
    outside_ = scratch_.MakeDirectory("outside");
    ASSERT_FALSE(home_.empty());
  }

  ChildEnvironment Environment() const {
    return {{"TAVRO_HOME", home_},          {"HOME", scratch_.File("user")},
            {"XDG_DATA_HOME", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"},
            {"DISPLAY", std::nullopt},       {"WAYLAND_DISPLAY", std::nullopt}};
  }
  std::unique_ptr<TavroProcess> Start(const std::vector<std::string>& arguments = {},
                                      const std::string& directory = "") const {
    return std::make_unique<TavroProcess>(arguments, Environment(),
                                          directory.empty() ? scratch_.Path() : directory,
                                          outputs_);
  }
  // A reader that runs and answers.
  std::unique_ptr<TavroProcess> StartRunning() const {
    auto reader = Start();
    const bool answers = WaitFor(kStartWait, [&] { return HandOverFrom(home_); });
    EXPECT_TRUE(answers) << reader->Errors();
    return reader;
  }
  static void EndWithSigterm(TavroProcess& reader) {
    reader.Signal(SIGTERM);
    EXPECT_EQ(reader.Wait(kEndWait), 0) << reader.Errors();
  }

  TempDir scratch_;
  std::string home_, outputs_, outside_;
};

TEST_F(OneReaderPerHome, ALaterStartHandsOverAndLeavesTheHomeAlone) {
  auto first = StartRunning();
  const Snapshot before = Take(home_);
  auto second = Start();
  EXPECT_EQ(second->Wait(kEndWait), 0) << second->Errors();
  EXPECT_EQ(second->Errors(), "");
  EXPECT_EQ(Take(home_), before);
  EXPECT_FALSE(first->Wait(0)) << "the running reader ended";
  EndWithSigterm(*first);
  EXPECT_FALSE(fs::exists(home_ + "/" + kReaderSocketName));  // gone with the reader
}

TEST_F(OneReaderPerHome, PacketsOfALaterStartAreUnpackedByTheRunningReader) {
  fs::copy_file(std::string(TAVRO_FIXTURE_DIR) + "/DEMO1.QWK", outside_ + "/DEMO1.QWK");
  auto first = StartRunning();
  // Named relative to the later start's own directory.
  auto second = Start({"DEMO1.QWK"}, outside_);
  EXPECT_EQ(second->Wait(kEndWait), 0) << second->Errors();
  // With no inbound path set, the home is the inbound directory.
  EXPECT_TRUE(WaitFor(kStartWait, [&] { return fs::exists(home_ + "/DEMO1/CONTROL.DAT"); }));
  EXPECT_TRUE(fs::exists(home_ + "/DEMO1.QWK"));
  EndWithSigterm(*first);
}

TEST_F(OneReaderPerHome, AKilledReaderLeavesNoLock) {
  auto first = StartRunning();
  first->Signal(SIGKILL);
  EXPECT_EQ(first->Wait(kEndWait), -1);
  ASSERT_TRUE(fs::exists(home_ + "/" + kReaderSocketName));  // what the kill left

  auto next = StartRunning();
  EXPECT_FALSE(next->Wait(0));
  // The new reader holds the home now, and later starts reach it.
  EXPECT_EQ(ReadFileBytes(home_ + "/" + kHomeLockName), std::to_string(next->Pid()) + "\n");
  auto later = Start();
  EXPECT_EQ(later->Wait(kEndWait), 0) << later->Errors();
  EndWithSigterm(*next);
}

TEST_F(OneReaderPerHome, AHolderThatDoesNotAnswerIsNamed) {
  struct Case {
    const char* name;
    bool socketListens;  // it takes the connection but never answers
  };
  for (const Case& test : {Case{"no socket", false}, Case{"a socket nobody serves", true}}) {
    SCOPED_TRACE(test.name);
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(home_.c_str()), 0);
    const HomeLock held = HomeLock::Take(kHomeLockName);
    const int listening = test.socketListens ? ListenForLaterStarts() : -1;
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(held.Status(), HomeLock::State::Held);
    const Snapshot before = Take(home_);

    auto later = Start({outside_ + "/ANY.QWK"});
    EXPECT_EQ(later->Wait(kEndWait), 1);
    const std::string errors = later->Errors();
    EXPECT_NE(errors.find("The home " + home_ + " is in use by process " +
                          std::to_string(getpid()) + " (" + ProcessName(getpid()) + ")"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("which does not answer"), std::string::npos) << errors;
    EXPECT_EQ(Take(home_), before);
    if (listening >= 0) close(listening);
    unlink((home_ + "/" + kReaderSocketName).c_str());
  }
}

TEST(HandOverRequest, ArrivesWholeInPiecesAndRefusesOtherBytes) {
  using State = HandOverParse::State;
  const std::string two = EncodeHandOver({"/home/u/LAKESIDE.QWK", "/tmp/a b.qwk"});
  EXPECT_EQ(two, std::string("tavro-open\n2\n/home/u/LAKESIDE.QWK\0/tmp/a b.qwk\0", 47));
  for (std::size_t length = 0; length < two.size(); ++length) {
    EXPECT_EQ(DecodeHandOver(two.substr(0, length)).state, State::Incomplete) << length;
  }
  const HandOverParse whole = DecodeHandOver(two);
  EXPECT_EQ(whole.state, State::Complete);
  EXPECT_EQ(whole.paths, (std::vector<std::string>{"/home/u/LAKESIDE.QWK", "/tmp/a b.qwk"}));
  EXPECT_EQ(DecodeHandOver(EncodeHandOver({})).state, State::Complete);
  for (const std::string& other :
       {std::string("GET / HTTP/1.0\r\n"), std::string("tavro-open\n01\n/a\0", 17),
        std::string("tavro-open\n-1\n"), std::string("tavro-open\n1\n/a\0more", 20),
        std::string("tavro-open\n99999999\n")}) {
    EXPECT_EQ(DecodeHandOver(other).state, State::Malformed) << other;
  }
}

}  // namespace
}  // namespace tavro::testsupport
