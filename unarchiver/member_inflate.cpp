#include "unarchiver/member_inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <unistd.h>

namespace tavro::unarchiver {
namespace {

constexpr std::uint16_t kStored = 0;

// Writes `size` bytes in chunks, adding them to `crc`.
bool WriteChunks(int fd, const unsigned char* bytes, std::uint64_t size, std::uint32_t& crc) {
  while (size > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, kWriteChunk));
    crc = libdeflate_crc32(crc, bytes, chunk);
    for (std::size_t done = 0; done < chunk;) {
      const ssize_t written = write(fd, bytes + done, chunk - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += static_cast<std::size_t>(written);
    }
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

MemberResult Checked(bool written, std::uint32_t crc, const ZipEntry& entry) {
  if (!written) return MemberResult::WriteFailed;
  return crc == entry.crc ? MemberResult::Written : MemberResult::WrongCrc;
}

}  // namespace

MemberInflater::MemberInflater() : decompressor_(libdeflate_alloc_decompressor()) {}

MemberInflater::~MemberInflater() {
  if (decompressor_ != nullptr) libdeflate_free_decompressor(decompressor_);
}

MemberResult MemberInflater::Write(const ZipEntry& entry, const unsigned char* data, int fd) {
  if (entry.method == kStored) {
    if (entry.compressedSize != entry.size) return MemberResult::Damaged;
    std::uint32_t crc = 0;
    const bool written = WriteChunks(fd, data, entry.size, crc);
    return Checked(written, crc, entry);
  }
  return entry.size <= kInMemoryLimit && decompressor_ != nullptr ? Inflate(entry, data, fd)
                                                                  : Stream(entry, data, fd);
}

unsigned char* MemberInflater::Buffer(std::size_t size) {
  if (capacity_ < size) {
    buffer_.reset();
    buffer_.reset(new (std::nothrow) unsigned char[size]);
    capacity_ = buffer_ ? size : 0;
  }
  return buffer_.get();
}

MemberResult MemberInflater::Inflate(const ZipEntry& entry, const unsigned char* data, int fd) {
  const std::size_t size = static_cast<std::size_t>(entry.size);
  // One byte at least, so that an empty member has somewhere to go.
  unsigned char* const out = Buffer(std::max<std::size_t>(size, 1));
  if (out == nullptr) return Stream(entry, data, fd);
  // Without a place for the actual size, anything but exactly `size` bytes
  // fails: a member that inflates to more than it says writes nothing.
  switch (libdeflate_deflate_decompress(decompressor_, data,
                                        static_cast<std::size_t>(entry.compressedSize), out, size,
                                        nullptr)) {
    case LIBDEFLATE_SUCCESS: break;
    case LIBDEFLATE_INSUFFICIENT_SPACE: return MemberResult::LongerThanStated;
    default: return MemberResult::Damaged;
  }
  std::uint32_t crc = 0;
  const bool written = WriteChunks(fd, out, size, crc);
  return Checked(written, crc, entry);
}

MemberResult MemberInflater::Stream(const ZipEntry& entry, const unsigned char* data, int fd) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return MemberResult::Damaged;
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
  unsigned char* const out = Buffer(kWriteChunk);
  if (out == nullptr) return MemberResult::WriteFailed;
  std::uint64_t inputLeft = entry.compressedSize, outputLeft = entry.size;
  std::uint32_t crc = 0;
  stream.next_in = const_cast<unsigned char*>(data);
  for (;;) {
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(std::min<std::uint64_t>(inputLeft, UINT_MAX));
      inputLeft -= stream.avail_in;
    }
    // One byte more than the member may still have, so that a member that
    // says less than it holds is caught.
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(outputLeft + 1, kWriteChunk));
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = room - stream.avail_out;
    if (produced > outputLeft) return MemberResult::LongerThanStated;
    if (!WriteChunks(fd, out, produced, crc)) return MemberResult::WriteFailed;
    outputLeft -= produced;
    if (status == Z_STREAM_END) break;
    if (status != Z_OK || (produced == 0 && stream.avail_in == 0 && inputLeft == 0)) {
      return MemberResult::Damaged;
    }
  }
  if (outputLeft != 0) return MemberResult::Damaged;
  return Checked(true, crc, entry);
}

}  // namespace tavro::unarchiver
