/*
 * Reads a file in blocks through RawChar, joins carriage return and line feed in ReadChar, and
 * builds lines from that in ReadLine.
 */
#include "reader/platform/text_file.h"

#include <utility>

namespace tavro {

TextFile TextFile::Open(const std::string& path) {
  return TextFile(File::Open(path, OpenMode::Read));
}

TextFile::TextFile(File file) : file_(std::move(file)) {}

int TextFile::RawChar() {
  if (position_ == length_) {
    if (!file_) return -1;
    const long long n = file_.ReadAt(offset_, buffer_, sizeof buffer_);
    if (n <= 0) return -1;
    offset_ += static_cast<unsigned long long>(n);
    length_ = static_cast<std::size_t>(n);
    position_ = 0;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

int TextFile::ReadChar() {
  int c;
  // -2 means nothing is held back, since -1 is itself a value that can be: the end of file after a
  // carriage return.
  if (pending_ != -2) {
    c = pending_;
    pending_ = -2;
  } else {
    c = RawChar();
  }
  if (c != '\r') return c;
  const int next = RawChar();
  if (next == '\n') return '\n';
  // For "\r\r\n" the second '\r' waits here and then joins the '\n', giving '\r', '\n'.
  pending_ = next;
  return '\r';
}

char* TextFile::ReadLine(char* buffer, std::size_t size) {
  if (size == 0) return nullptr;
  std::size_t used = 0;
  while (used + 1 < size) {
    const int c = ReadChar();
    if (c < 0) break;
    buffer[used++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[used] = '\0';
  return used == 0 ? nullptr : buffer;
}

}  // namespace tavro
