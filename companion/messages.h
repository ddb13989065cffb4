// Everything kivex prints goes to standard output and, when KIVEXLOG names
// a file that can be opened, is appended to that file as well.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace kivex {

class Messages {
 public:
  // logPath may be null; a log that cannot be opened is silently not used.
  explicit Messages(const char* logPath);

  void Usage();
  // "kivex <version>".
  void Version();
  void CantLocateProgram(const std::string& programName);
  void FailureExecuting(const std::string& programPath);
  void NoFilesFound(const std::string& zipName);
  void CantChangeDirectory(const std::string& directory);

 private:
  void Print(const std::string& text);

  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, CloseFile> log_;
};

}  // namespace kivex
