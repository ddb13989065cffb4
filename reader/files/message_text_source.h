// Messages.Dat (or a reply file) kept open while many messages are read in
// a row, as a search over a whole view does: one open file and a few large
// reads instead of an open, two seeks and a close per message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/files/line_ends.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/file_system.h"

namespace tavro {

// A message as the file stores it: its header block untouched, and the
// blocks its header counts after it (none for a count below 2, cut at the
// end of the file), padding and 0xE3 line ends included.
struct StoredMessage {
  MessageHeader header;
  std::string_view text;  // valid until the next Read
};

class MessageTextSource {
 public:
  explicit MessageTextSource(const std::string& path);

  bool IsOpen() const { return file_.IsOpen(); }

  // The message whose header is the block `block`; nullopt when the file is
  // not open, the block is invalid or its header lies past the end of the
  // file. Reads within the file as it was when opened.
  std::optional<StoredMessage> Read(std::int32_t block);

 private:
  // Makes the buffer hold [offset, offset + length), reading ahead when the
  // reads are going forward through the file; false when the file holds
  // less than that.
  bool Hold(std::uint64_t offset, std::uint64_t length);

  File file_;
  std::uint64_t size_ = 0;
  std::vector<unsigned char> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::uint64_t bufferLength_ = 0;
};

// What the reading window shows of a stored text: everything before its
// first zero byte, less the blanks that pad its last block.
std::string_view ShownText(std::string_view stored);

// Bytes that end a line as the reading window breaks lines: 0xE3 (the
// format's own), a line feed and a carriage return, where a carriage return
// just before one of the other two is part of that one line end.
inline bool IsLineEndByte(unsigned char c) { return c == kLineEndByte || c == '\n' || c == '\r'; }

// The lines of a shown text into `lines`, each line end one line feed, the
// last line without one (a text that ends in a line end has no empty line
// after it). Lines, not a text, so the text "\xE3" is one empty line and an
// empty text none: the caller tells them apart by `shown`. In a `utf8` text
// a 0xE3 that starts a character is not a line end (IsLineEndAt).
void JoinShownLines(std::string_view shown, std::string& lines, bool utf8 = false);

}  // namespace tavro
