// Child processes: program settings split into words, programs found beside
// the reader or on PATH, and children started with an argument vector (never
// through a shell) and owned until they have ended.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The words of a setting as a shell splits them: blanks separate words,
// single quotes keep everything, double quotes keep everything but a
// backslash before " \ $ ` or a line feed, and a backslash outside quotes
// keeps the next character. Nothing is expanded. nullopt for an unterminated
// quote or a trailing backslash.
std::optional<std::vector<std::string>> SplitWords(const std::string& setting);

// The full path of a program: a name holding "/" as given; any other name
// beside the reader's own executable first, then in the absolute
// directories of PATH. Only executable regular files count; empty when none.
std::string FindProgram(const std::string& name);

// A program setting ready to run: `path` is the program found, `arguments`
// its argument vector so far (the name as the setting gives it, then the
// setting's own options); callers append theirs.
struct ProgramCommand {
  std::string path;
  std::vector<std::string> arguments;
};
// nullopt when the setting is empty, cannot be split, or names no program.
std::optional<ProgramCommand> ParseProgramSetting(const std::string& setting);

// Raised once to make every wait that watches it return; cleared to be used
// again. Safe to raise from any thread.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Raise();
  void Clear();
  bool Raised() const;
  int Descriptor() const { return fds_[0]; }  // readable while raised

 private:
  int fds_[2] = {-1, -1};
};

struct SpawnOptions {
  std::string workingDirectory;  // empty: the reader's current directory
  bool quiet = false;            // standard input, output and error on /dev/null
  // Killed (SIGKILL) when the thread that starts it ends, the reader's end
  // included, so that an archiver never writes on after a crash; such a
  // child is started and awaited by one thread.
  bool endsWithStarter = false;
  // With endsWithStarter: the child and all it starts may create, change and
  // remove files beneath this directory only (WriteConfinement); empty: anywhere.
  std::string writesOnlyBeneath = std::string();
  // With endsWithStarter: the child's TMPDIR, TMP and TEMP; empty: as the reader's.
  std::string temporaryDirectory = std::string();
};

enum class WaitResult { Ended, TimedOut, Stopped };

// A running child in a process group of its own. The destructor kills the
// group and reaps the child when it has not been waited for to the end.
class Child {
 public:
  Child() = default;
  // `arguments` is the whole vector, element 0 included; the program is
  // `path`. A child that cannot be started (missing program, working
  // directory) leaves the result not started, with `error` set.
  static Child Start(const std::string& path, const std::vector<std::string>& arguments,
                     const SpawnOptions& options);
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0 || ended_; }
  bool Running() const { return pid_ > 0; }
  int Error() const { return error_; }
  pid_t Pid() const { return pid_; }  // -1 once ended or when not started
  // Readable once the child has ended; -1 without one (old kernels).
  int ProcessDescriptor() const { return pidfd_; }

  // Returns once the child has ended, `timeoutMilliseconds` (negative: no
  // limit) have passed, or `stop` has been raised; a child that has not
  // ended keeps running.
  WaitResult Wait(int timeoutMilliseconds = -1, const StopSignal* stop = nullptr);
  // Kills the child's process group, also once the child has ended, and
  // reaps the child.
  void Kill();
  // Lets a running child go on by itself: it is neither killed nor waited
  // for any more.
  void Detach();
  // The exit code once ended; -1 when killed by a signal or not ended.
  int ExitCode() const { return exitCode_; }
  // The signal that ended the child, 0 when none did or it has not ended.
  int TermSignal() const { return termSignal_; }

 private:
  void Reap(int options);
  void Release();
  pid_t pid_ = -1;
  pid_t group_ = -1;  // the child's process group, kept after the child has ended
  int pidfd_ = -1;
  int error_ = 0;
  int exitCode_ = -1;
  int termSignal_ = 0;
  bool ended_ = false;
};

}  // namespace tavro
