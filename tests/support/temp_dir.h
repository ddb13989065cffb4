// A fresh directory for one test, removed with everything in it when the
// object goes away.
#pragma once

#include <string>
#include <string_view>

namespace tavro::testsupport {

class TempDir {
 public:
  // Made below $TMPDIR (else /tmp) with a unique name; Path() is empty when
  // that failed.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const;
  // Writes `bytes` to File(name), creating or truncating it; false on failure.
  bool Write(const std::string& name, std::string_view bytes) const;
  // Creates the subdirectory File(name); returns its path, or "" on failure.
  std::string MakeDirectory(const std::string& name) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, creating or truncating it; false on failure.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
// Whole contents of `path`, or "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace tavro::testsupport
