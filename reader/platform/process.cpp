#include "reader/platform/process.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "reader/platform/fault_injection.h"
#include "reader/platform/write_confinement.h"

extern char** environ;

namespace tavro {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// stat follows links, so a link to a program counts. The regular-file test is needed because a
// directory may pass X_OK as well.
bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string OwnDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  const std::string self(buffer, static_cast<std::size_t>(n));
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

// The child of Child::Start for SpawnOptions::endsWithStarter, 0 or the
// errno why it could not start: posix_spawn cannot ask for a death signal,
// so this forks and execs. Everything the
// child needs is made before the fork; after it, the child makes only
// calls that are safe in the child of a threaded program. Its errno when
// it cannot exec reaches the parent through a pipe closed by the exec.
int StartEndingWithStarter(const std::string& path, char* const* argv, const SpawnOptions& options,
                           pid_t& started) {
  // The environment is made here: setenv is no call for the child.
  std::vector<std::string> variables;
  std::vector<char*> environment;
  if (!options.temporaryDirectory.empty()) {
    for (char** variable = environ; *variable; ++variable) {
      const std::string text = *variable;
      if (text.rfind("TMPDIR=", 0) != 0 && text.rfind("TMP=", 0) != 0 &&
          text.rfind("TEMP=", 0) != 0) {
        variables.push_back(text);
      }
    }
    for (const char* name : {"TMPDIR=", "TMP=", "TEMP="}) {
      variables.push_back(name + options.temporaryDirectory);
    }
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
  }
  char* const* const envp = environment.empty() ? environ : environment.data();
  const WriteConfinement confinement = options.writesOnlyBeneath.empty()
                                           ? WriteConfinement()
                                           : WriteConfinement::Beneath(options.writesOnlyBeneath);
  if (confinement.Error() != 0) return confinement.Error();
  const int quiet = options.quiet ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  int report[2];
  if ((options.quiet && quiet < 0) || pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    if (quiet >= 0) close(quiet);
    return error;
  }
  const char* directory =
      options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
  const pid_t parent = getpid();
  // No handler of the reader's may run in the child before the defaults
  // are back.
  sigset_t all, none, previous;
  sigfillset(&all);
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    int failure = 0;
    if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
      failure = errno;
    } else if (getppid() != parent) {
      failure = ESRCH;  // the starter ended before the death signal was set
    } else if (quiet >= 0 && (dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0)) {
      failure = errno;
    } else if (directory && chdir(directory) != 0) {
      failure = errno;
    } else if ((failure = confinement.TakeOn()) == 0) {
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(path.c_str(), argv, envp);
      failure = errno;
    }
    while (write(report[1], &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (quiet >= 0) close(quiet);
  if (pid < 0) {
    close(report[0]);
    return forkError;
  }
  int failure = 0;
  ssize_t n;
  do {
    n = read(report[0], &failure, sizeof failure);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof failure)) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return failure;
  }
  started = pid;
  return 0;
}

// The child of Child::Start otherwise; 0 or the errno why it could not
// start.
int Spawn(const std::string& path, char* const* argv, const SpawnOptions& options, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (options.quiet) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!options.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  // Own process group, so that a hanging child can be killed with whatever
  // it started; default signal handling and an empty mask whatever the
  // reader's threads have set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);

  const int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return result;
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(const std::string& setting) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` being empty, so that a quoted empty word counts: a '' b gives three
  // words, the second empty.
  bool inWord = false;
  for (std::size_t i = 0; i < setting.size(); ++i) {
    const char c = setting[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (++i == setting.size()) return std::nullopt;
      if (setting[i] != '\n') word += setting[i];  // backslash-newline joins lines
    } else if (c == '\'') {
      const auto end = setting.find('\'', i + 1);
      if (end == std::string::npos) return std::nullopt;
      word.append(setting, i + 1, end - i - 1);
      // Stops on the closing quote, which the loop's own step then passes. For 'ab' starting at 0,
      // `end` is 3 and two characters are appended.
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == setting.size()) return std::nullopt;
        const char d = setting[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < setting.size()) {
          const char e = setting[i + 1];
          if (e == '"' || e == '\\' || e == '$' || e == '`' || e == '\n') {
            if (e != '\n') word += e;
            ++i;
            continue;
          }
        }
        word += d;
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const std::string own = OwnDirectory();
  if (!own.empty() && IsExecutableFile(own + "/" + name)) return own + "/" + name;
  // Only absolute PATH entries: an empty or relative one would let whatever
  // directory the reader stands in supply the program.
  const char* path = std::getenv("PATH");
  std::string entries = path ? path : "";
  std::size_t start = 0;
  while (start <= entries.size()) {
    auto end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    const std::string directory = entries.substr(start, end - start);
    if (!directory.empty() && directory[0] == '/') {
      std::string candidate = directory.back() == '/' ? directory + name : directory + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

std::optional<ProgramCommand> ParseProgramSetting(const std::string& setting) {
  auto words = SplitWords(setting);
  if (!words || words->empty()) return std::nullopt;
  ProgramCommand command;
  // Looked up before the words are moved away. Only `path` holds the place found; element 0 stays
  // as the setting spells it.
  command.path = FindProgram(words->front());
  if (command.path.empty()) return std::nullopt;
  command.arguments = std::move(*words);
  return command;
}

StopSignal::StopSignal() {
  // Non-blocking at both ends: Raise cannot hang on a full pipe, and Clear's reading loop ends
  // once the pipe is empty. Without a pipe Raise returns at once and Raised stays false.
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

StopSignal::~StopSignal() {
  for (int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

void StopSignal::Raise() {
  // Two threads may both get past this test and write a byte each; Clear drains whatever has
  // gathered.
  if (fds_[1] < 0 || Raised()) return;
  const char byte = 1;
  while (write(fds_[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

void StopSignal::Clear() {
  char bytes[16];
  while (fds_[0] >= 0 && read(fds_[0], bytes, sizeof bytes) > 0) {
  }
}

bool StopSignal::Raised() const {
  if (fds_[0] < 0) return false;
  pollfd entry{fds_[0], POLLIN, 0};
  // Polling leaves the byte in the pipe, so several waits can see the same signal until Clear.
  return poll(&entry, 1, 0) > 0;
}

Child Child::Start(const std::string& path, const std::vector<std::string>& arguments,
                   const SpawnOptions& options) {
  Child child;
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int result = InjectedFault(SystemCall::Spawn);
  if (result == 0) {
    result = options.endsWithStarter ? StartEndingWithStarter(path, argv.data(), options, pid)
                                     : Spawn(path, argv.data(), options, pid);
  }
  if (result != 0) {
    child.error_ = result;
    return child;
  }
  child.pid_ = pid;
  child.group_ = pid;
  // Through syscall: glibc 2.36 declares pidfd_open without C linkage.
  child.pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return child;
}

Child::~Child() { Release(); }

Child::Child(Child&& other) noexcept
    : pid_(other.pid_),
      group_(other.group_),
      pidfd_(other.pidfd_),
      error_(other.error_),
      exitCode_(other.exitCode_),
      termSignal_(other.termSignal_),
      ended_(other.ended_) {
  other.pid_ = -1;
  other.group_ = -1;
  other.pidfd_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = other.pid_;
    group_ = other.group_;
    pidfd_ = other.pidfd_;
    error_ = other.error_;
    exitCode_ = other.exitCode_;
    termSignal_ = other.termSignal_;
    ended_ = other.ended_;
    other.pid_ = -1;
    other.group_ = -1;
    other.pidfd_ = -1;
  }
  return *this;
}

void Child::Release() {
  // Once the child has been reaped its group is not signalled here; what it left running goes on
  // unless Kill is called.
  if (pid_ > 0) Kill();
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
}

void Child::Reap(int options) {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &status, options);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return;  // still running
  exitCode_ = result > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  termSignal_ = result > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  pid_ = -1;
  ended_ = true;
}

WaitResult Child::Wait(int timeoutMilliseconds, const StopSignal* stop) {
  if (pid_ <= 0) return WaitResult::Ended;
  if (pidfd_ < 0 && timeoutMilliseconds < 0 && !stop) {
    // Without a process descriptor (old kernels) only a blocking wait tells
    // of the end; timed waits then notice it when their time is up.
    Reap(0);
    return WaitResult::Ended;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    int remaining = -1;
    if (timeoutMilliseconds >= 0) {
      remaining = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      // poll takes a negative time as no limit, so a deadline already passed must become 0.
      if (remaining < 0) remaining = 0;
    }
    pollfd entries[2];
    nfds_t count = 0;
    if (pidfd_ >= 0) entries[count++] = {pidfd_, POLLIN, 0};
    if (stop && stop->Descriptor() >= 0) entries[count++] = {stop->Descriptor(), POLLIN, 0};
    const int ready = poll(entries, count, remaining);
    if (ready < 0 && errno == EINTR) continue;
    // Reaping comes before the tests below, so a child that has ended is reported as Ended even
    // when `stop` is raised or the time is up.
    Reap(WNOHANG);
    if (pid_ <= 0) return WaitResult::Ended;
    if (stop && stop->Raised()) return WaitResult::Stopped;
    // When a poll of 250 ms runs out, the loop goes round again, and a pass with 0 left reports
    // the timeout.
    if (ready == 0 && remaining == 0) return WaitResult::TimedOut;
    if (ready < 0) {
      // With poll failing, this blocks until the child ends, whatever the time limit or `stop`.
      Reap(0);
      return WaitResult::Ended;
    }
  }
}

void Child::Detach() {
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
  group_ = -1;
}

void Child::Kill() {
  // The group outlives a child that has ended while what it started runs
  // on. Its number stays taken while any member lives; it is signalled once,
  // so that a number taken by someone else later is left alone.
  if (group_ > 0) kill(-group_, SIGKILL);
  group_ = -1;
  if (pid_ <= 0) return;
  // Not reaped yet, the child keeps its number, so no other process can be hit. SIGKILL cannot be
  // caught, which lets the blocking Reap follow.
  kill(pid_, SIGKILL);
  Reap(0);
}

}  // namespace tavro
