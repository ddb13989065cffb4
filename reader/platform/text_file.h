// Text-mode reading: a carriage return before a line feed never reaches the
// reader, as on the systems that write QWK packets.
#pragma once

#include <cstddef>
#include <string>

#include "reader/platform/file_system.h"

namespace tavro {

class TextFile {
 public:
  static TextFile Open(const std::string& path);  // case ignored, links refused
  // Reads from an already open file, positioned at its start.
  explicit TextFile(File file);
  TextFile() = default;

  bool IsOpen() const { return file_.IsOpen(); }
  explicit operator bool() const { return IsOpen(); }

  // fgets semantics on the translated text: at most size - 1 characters,
  // stopping after a line feed; the buffer is always terminated. Returns
  // nullptr at end of file (nothing read) or on error.
  char* ReadLine(char* buffer, std::size_t size);
  // Next translated character, or -1 at end of file.
  int ReadChar();

 private:
  int RawChar();
  File file_;
  char buffer_[8192];
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  unsigned long long offset_ = 0;
  int pending_ = -2;  // a character read ahead past a carriage return
};

}  // namespace tavro
