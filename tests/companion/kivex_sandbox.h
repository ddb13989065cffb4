// A scratch directory for running the real kivex binary: files to match, a
// fake unzip that records how it was run, and the run itself.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kivex_test {

// One start of the fake unzip.
struct UnzipRun {
  std::string cwd;                // physical working directory
  std::vector<std::string> args;  // $0 and then its arguments
  bool operator==(const UnzipRun& other) const { return cwd == other.cwd && args == other.args; }
};

inline std::ostream& operator<<(std::ostream& out, const UnzipRun& run) {
  out << "{cwd " << run.cwd << ":";
  for (const std::string& arg : run.args) out << " [" << arg << "]";
  return out << "}";
}

struct KivexResult {
  int exitCode = -1;           // -1 when kivex itself did not exit normally
  std::string output;          // standard output
  std::vector<UnzipRun> runs;  // what the fake unzip recorded
};

// Environment overrides for a run; nullopt unsets the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

class KivexSandbox {
 public:
  KivexSandbox();
  ~KivexSandbox();
  KivexSandbox(const KivexSandbox&) = delete;
  KivexSandbox& operator=(const KivexSandbox&) = delete;

  // The sandbox directory, without symbolic links.
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Creates the file (and its directories) below the root.
  void MakeFile(const std::string& relative, const std::string& contents = "",
                unsigned mode = 0644) const;
  void MakeDirectory(const std::string& relative) const;
  // Writes a fake unzip at `relative`. Each start appends its working
  // directory and arguments to the record, then exits with $FAKE_CODE (0
  // when unset) if any argument ends in $FAKE_FAIL_ON (every start when
  // that is unset), else with 0. FAKE_SIGNAL set makes it kill itself.
  void MakeFakeUnzip(const std::string& relative) const;
  std::string Read(const std::string& relative) const;

  // Runs kivex with `args` in the directory `cwd` below the root. PATH is
  // <root>/bin, where a fake "unzip" waits, and KIVEX and KIVEXLOG are
  // unset, unless `environment` says otherwise.
  KivexResult Run(const std::vector<std::string>& args, const Environment& environment = {},
                  const std::string& cwd = "") const;

  // "{root}" in `text` replaced by the root.
  std::string Expand(const std::string& text) const;

 private:
  std::string root_;
};

// The usage text, written out as the user sees it.
extern const char kUsageText[];

}  // namespace kivex_test
