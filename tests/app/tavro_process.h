// The real tavro program started as a child process of a test, with its
// standard output and errors kept in files, killed when the test ends.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavro::testsupport {

// Variables set for the child; nullopt removes one. The rest are inherited.
using ChildEnvironment = std::map<std::string, std::optional<std::string>>;

class TavroProcess {
 public:
  // Starts TAVRO_PATH with `arguments` in `directory`, its output going to
  // files in `outputDirectory`.
  TavroProcess(const std::vector<std::string>& arguments, const ChildEnvironment& environment,
               const std::string& directory, const std::string& outputDirectory);
  ~TavroProcess();
  TavroProcess(const TavroProcess&) = delete;
  TavroProcess& operator=(const TavroProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code once it has ended within `milliseconds`; -1 when it was
  // killed by a signal; nullopt while it still runs.
  std::optional<int> Wait(int milliseconds);
  void Signal(int signal) const;
  std::string Output() const;
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputPath_;
  std::string errorPath_;
};

// Waits up to `milliseconds` for `condition`, looking again every 20 ms.
bool WaitFor(int milliseconds, const std::function<bool()>& condition);

}  // namespace tavro::testsupport
