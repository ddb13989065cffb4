#include "tests/unpack/unpack_home.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "reader/files/tags.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/packet_scan.h"
#include "reader/unpack/workers.h"

namespace tavro {
namespace {

// Where the wrappers of the unzip programs write their log: inherited by
// every child of the test (the shell takes one digit).
constexpr int kLogDescriptor = 9;

}  // namespace

void UnpackHome::SetUp() {
  ASSERT_FALSE(root_.Path().empty());
  home_ = root_.MakeDirectory("home");
  inbound_ = root_.MakeDirectory("inbound");
  outside_ = root_.MakeDirectory("outside");
  root_.MakeDirectory("bin");
  unzipLog_ = root_.File("unzip.log");
  // Unarchivers may write in their room only: the wrappers log through a
  // descriptor they inherit, opened here.
  const int log = open(unzipLog_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(log, 0);
  ASSERT_EQ(dup2(log, kLogDescriptor), kLogDescriptor);
  close(log);
  const std::string toLog = "printf '%s\\n' \"$*\" >&" + std::to_string(kLogDescriptor) + "\n";
  const std::string wrapper = Script("logged-unzip", toLog + "exec unzip \"$@\"\n");
  setenv("KIVEX", wrapper.c_str(), 1);
  // The default UnZip program, built beside kivex, logged the same way by a
  // script of its name ahead of it on PATH.
  const std::string built = testsupport::BuiltProgramsFolder();
  const std::string logged = root_.MakeDirectory("logged");
  ASSERT_TRUE(testsupport::WriteFileBytes(
      logged + "/tavro-unzip", "#!/bin/sh\n" + toLog + "exec '" + built + "/tavro-unzip' \"$@\"\n"));
  chmod((logged + "/tavro-unzip").c_str(), 0755);

  programs_.emplace(logged);

  savedDirectory_ = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(home_.c_str()), 0);
  Options() = DefaultProgramOptions();
  Options().inboundPath = inbound_;
  // ctest runs every test twice: with the default, and with kivex in front
  // of Info-ZIP unzip, which stays selectable.
  if (const char* unzip = std::getenv("TAVRO_TEST_UNZIP")) Options().unzipCommand = unzip;
}

void UnpackHome::TearDown() {
  StopPacketWork();
  close(kLogDescriptor);
  Options() = DefaultProgramOptions();
  ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
  programs_.reset();
  unsetenv("KIVEX");
}

::testing::AssertionResult UnpackHome::CopyFixture(const std::string& fixture,
                                                   const std::string& name) const {
  const std::string source = std::string(TAVRO_FIXTURE_DIR) + "/" + fixture;
  const std::string bytes = testsupport::ReadFileBytes(source);
  if (bytes.empty()) {
    return ::testing::AssertionFailure()
           << "the fixture packet " << source << " is missing or empty";
  }
  const std::string target = inbound_ + "/" + name;
  if (!testsupport::WriteFileBytes(target, bytes)) {
    return ::testing::AssertionFailure() << "the fixture packet could not be copied to " << target;
  }
  return ::testing::AssertionSuccess();
}

std::string UnpackHome::Script(const std::string& name, const std::string& body) const {
  const std::string path = root_.File("bin/" + name);
  EXPECT_TRUE(testsupport::WriteFileBytes(path, "#!/bin/sh\n" + body));
  chmod(path.c_str(), 0755);
  return path;
}

std::string UnpackHome::InboundTag(const std::string& name, const char* tag) const {
  int error = 0;
  return GetTag(inbound_ + "/" + name, tag, error, 260).value_or("");
}

std::vector<std::string> UnpackHome::UnzipRuns() const {
  std::vector<std::string> runs;
  std::istringstream log(testsupport::ReadFileBytes(unzipLog_));
  for (std::string line; std::getline(log, line);) runs.push_back(line);
  return runs;
}

std::vector<std::string> UnpackHome::Tree(const std::string& directory) const {
  std::vector<std::string> entries;
  namespace fs = std::filesystem;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(directory, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string name = it->path().lexically_relative(directory).string();
    if (it->is_symlink()) {
      name += "@";
    } else if (it->is_directory()) {
      name += "/";
    }
    entries.push_back(name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> UnpackHome::OutsideTheHome() const {
  std::vector<std::string> names;
  for (const auto& name : Tree(root_.Path())) {
    if (name.rfind("home/", 0) != 0 && name.rfind("inbound/", 0) != 0 && name != "unzip.log") {
      names.push_back(name);
    }
  }
  return names;
}

void UnpackHome::Scan() const {
  ASSERT_TRUE(StartPacketScan());
  ASSERT_EQ(WaitPacketScan(120000), 0);
}

UnpackOutcome UnpackHome::UnpackOnThread(const UnpackRequest& request) const {
  std::mutex mutex;
  std::condition_variable reported;
  std::optional<UnpackOutcome> outcome;
  EXPECT_TRUE(StartUnpack(request, [&](const UnpackOutcome& o) {
    std::lock_guard<std::mutex> lock(mutex);
    outcome = o;
    reported.notify_all();
  }));
  std::unique_lock<std::mutex> lock(mutex);
  reported.wait_for(lock, std::chrono::minutes(2), [&] { return outcome.has_value(); });
  if (outcome) return *outcome;
  UnpackOutcome none;
  none.bbsId = "no report";
  none.code = 1;
  return none;
}

}  // namespace tavro
