#include "reader/files/message_text_source.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavro {
namespace {

// Going forward, one read brings in many messages: a read call costs about
// as much as copying several kilobytes. A jump backwards or far ahead (an
// index out of file order) reads little, so that scattered messages do not
// each pull in a megabyte.
constexpr std::uint64_t kReadAhead = 1024 * 1024;
constexpr std::uint64_t kSmallRead = 4096;
constexpr std::uint64_t kMaxForwardGap = 64 * 1024;

}  // namespace

MessageTextSource::MessageTextSource(const std::string& path)
    : file_(File::Open(path, OpenMode::Read)) {
  if (!file_) return;
  const auto size = file_.Size();
  if (!size) {
    file_.Close();
    return;
  }
  size_ = *size;
}

bool MessageTextSource::Hold(std::uint64_t offset, std::uint64_t length) {
  if (offset > size_ || length > size_ - offset) return false;
  const std::uint64_t bufferEnd = bufferStart_ + bufferLength_;
  if (offset >= bufferStart_ && offset + length <= bufferEnd) return true;
  const bool forward = offset >= bufferStart_ && offset <= bufferEnd + kMaxForwardGap;
  const std::uint64_t wanted =
      std::min(std::max(length, forward ? kReadAhead : kSmallRead), size_ - offset);
  // Bounded by the file's size: a header's block count cannot ask for more.
  if (buffer_.size() < wanted) {
    try {
      buffer_.resize(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const long long n = file_.ReadAt(offset, buffer_.data(), static_cast<std::size_t>(wanted));
  bufferStart_ = offset;
  bufferLength_ = n > 0 ? static_cast<std::uint64_t>(n) : 0;
  return length <= bufferLength_;
}

std::optional<StoredMessage> MessageTextSource::Read(std::int32_t block) {
  if (!file_ || block < 0) return std::nullopt;
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kBlockSize;
  if (!Hold(start, kBlockSize)) return std::nullopt;
  StoredMessage message;
  std::memcpy(message.header.bytes, buffer_.data() + (start - bufferStart_), kBlockSize);

  const std::uint16_t blocks = HeaderBlockCount(message.header);
  if (blocks < 2) return message;
  const std::uint64_t textStart = start + kBlockSize;
  const std::uint64_t length = std::min<std::uint64_t>(
      static_cast<std::uint64_t>(blocks - 1) * kBlockSize, size_ - textStart);
  if (!Hold(textStart, length)) return message;
  message.text =
      std::string_view(reinterpret_cast<const char*>(buffer_.data() + (textStart - bufferStart_)),
                       static_cast<std::size_t>(length));
  return message;
}

std::string_view ShownText(std::string_view stored) {
  if (stored.empty()) return stored;
  const void* zero = std::memchr(stored.data(), 0, stored.size());
  std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - stored.data())
           : stored.size();
  while (length > 0 && stored[length - 1] == ' ') --length;
  return stored.substr(0, length);
}

void JoinShownLines(std::string_view shown, std::string& lines, bool utf8) {
  lines.clear();
  if (shown.empty()) return;
  // Most texts end their lines with 0xE3 alone: then a copy with the line
  // ends replaced is all.
  const bool only0xE3 = !std::memchr(shown.data(), '\n', shown.size()) &&
                        !std::memchr(shown.data(), '\r', shown.size());
  if (only0xE3 && utf8) {
    lines.assign(shown);
    ReplaceLineEnds(lines, true);
  } else if (only0xE3) {
    // In place, in pieces of a fixed size: the compiler turns that into
    // vector instructions, and this runs over every text a search reads.
    lines.assign(shown);
    constexpr std::size_t kPiece = 64;
    char* text = lines.data();
    const std::size_t length = lines.size();
    std::size_t i = 0;
    for (; i + kPiece <= length; i += kPiece) {
      for (std::size_t j = 0; j < kPiece; ++j) {
        const char c = text[i + j];
        text[i + j] = static_cast<unsigned char>(c) == 0xE3 ? '\n' : c;
      }
    }
    for (; i < length; ++i) {
      if (static_cast<unsigned char>(text[i]) == 0xE3) text[i] = '\n';
    }
  } else {
    const auto endsLine = [&](std::size_t i) {
      return shown[i] == '\n' || shown[i] == '\r' || IsLineEndAt(shown, i, utf8);
    };
    lines.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (!endsLine(i)) {
        lines += shown[i];
      } else if (shown[i] != '\r' || i + 1 == shown.size() || shown[i + 1] == '\r' ||
                 !endsLine(i + 1)) {
        lines += '\n';
      }
    }
  }
  if (lines.back() == '\n') lines.pop_back();
}

}  // namespace tavro
