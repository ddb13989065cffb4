#include "kivex_sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

extern char** environ;

namespace kivex_test {

namespace fs = std::filesystem;

const char kUsageText[] =
    "Kivex " TAVRO_VERSION "\n"
    "\n"
    "Kivex is a front end processor for Info-ZIP's UNZIP to help make\n"
    "it more command line compatible with PKUnZip.\n"
    "\n"
    "Usage: Kivex [-options[modifiers]] file[.zip] [outdir/] [filespec...]\n"
    "\n"
    "Options and modifiers are identical to those allowed by Info-ZIP but\n"
    "the zipfile name may contain wildcards and an output path is allowed.\n"
    "\n"
    "Note: To succeed, this program must be able to execute the Info-ZIP\n"
    "UNZIP program.  It must be located somewhere in your PATH.  If you have\n"
    "renamed unzip to something else, you may inform Kivex of this by\n"
    "setting the environment variable KIVEX to the new name.  I.e., if you\n"
    "have changed the name of unzip to iunzip, you must set the KIVEX\n"
    "environment variable to \"iunzip\".\n"
    "\n";

namespace {

const char kFakeUnzip[] =
    "#!/bin/sh\n"
    "{ printf 'run\\n'; printf 'cwd %s\\n' \"$(pwd -P)\"; printf 'arg %s\\n' \"$0\";\n"
    "  for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done; } >> \"$FAKE_RECORD\"\n"
    "[ -n \"$FAKE_SIGNAL\" ] && kill -9 $$\n"
    "for a in \"$@\"; do case \"$a\" in *\"$FAKE_FAIL_ON\") exit ${FAKE_CODE:-0};; esac; done\n"
    "exit 0\n";

const char kRecordName[] = ".fake-record";

std::vector<UnzipRun> ParseRecord(const std::string& text) {
  std::vector<UnzipRun> runs;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "run") {
      runs.emplace_back();
    } else if (!runs.empty() && line.rfind("cwd ", 0) == 0) {
      runs.back().cwd = line.substr(4);
    } else if (!runs.empty() && line.rfind("arg ", 0) == 0) {
      runs.back().args.push_back(line.substr(4));
    }
  }
  return runs;
}

}  // namespace

KivexSandbox::KivexSandbox() {
  std::string pattern = (fs::temp_directory_path() / "kivex-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    return;
  }
  root_ = fs::canonical(pattern).string();
  MakeFakeUnzip("bin/unzip");
}

KivexSandbox::~KivexSandbox() {
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void KivexSandbox::MakeFile(const std::string& relative, const std::string& contents,
                            unsigned mode) const {
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
  fs::permissions(path, static_cast<fs::perms>(mode));
}

void KivexSandbox::MakeDirectory(const std::string& relative) const {
  fs::create_directories(Path(relative));
}

void KivexSandbox::MakeFakeUnzip(const std::string& relative) const {
  MakeFile(relative, kFakeUnzip, 0755);
}

std::string KivexSandbox::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string KivexSandbox::Expand(const std::string& text) const {
  std::string result = text;
  const std::string marker = "{root}";
  for (std::size_t at = result.find(marker); at != std::string::npos;
       at = result.find(marker, at + root_.size())) {
    result.replace(at, marker.size(), root_);
  }
  return result;
}

KivexResult KivexSandbox::Run(const std::vector<std::string>& args, const Environment& environment,
                              const std::string& cwd) const {
  Environment settings = {{"PATH", Path("bin")},
                          {"KIVEX", std::nullopt},
                          {"KIVEXLOG", std::nullopt},
                          {"FAKE_RECORD", Path(kRecordName)}};
  for (const auto& [name, value] : environment) settings[name] = value;

  // The test's own environment (sanitizer options among it) with the
  // settings laid over it.
  std::vector<std::string> envStrings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (settings.count(text.substr(0, text.find('='))) == 0) envStrings.push_back(text);
  }
  for (const auto& [name, value] : settings) {
    if (value) envStrings.push_back(name + "=" + *value);
  }
  std::vector<std::string> argStrings = {KIVEX_PATH};
  argStrings.insert(argStrings.end(), args.begin(), args.end());

  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string directory = cwd.empty() ? root_ : Path(cwd);
  std::remove(Path(kRecordName).c_str());

  KivexResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    if (chdir(directory.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  close(pipeFds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  result.runs = ParseRecord(Read(kRecordName));
  return result;
}

}  // namespace kivex_test
