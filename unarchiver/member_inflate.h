// Writing one member's bytes to its file: stored members copied, deflated
// ones inflated with libdeflate in memory, or through zlib a chunk at a
// time when they are larger than kInMemoryLimit. Either way the file gets
// exactly the size the directory states or the member fails, and the
// CRC-32 is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "reader/unpack/zip_directory.h"

struct libdeflate_decompressor;

namespace tavro::unarchiver {

// What write() is handed at a time.
constexpr std::size_t kWriteChunk = std::size_t{256} << 10;
// Members up to this size inflate in one call into one buffer; larger ones
// stream, so that the memory a packet costs stays bounded.
constexpr std::uint64_t kInMemoryLimit = std::uint64_t{256} << 20;

enum class MemberResult { Written, Damaged, LongerThanStated, WrongCrc, WriteFailed };

class MemberInflater {
 public:
  MemberInflater();
  ~MemberInflater();
  MemberInflater(const MemberInflater&) = delete;
  MemberInflater& operator=(const MemberInflater&) = delete;

  // Writes member `entry`, whose compressed bytes start at `data` (its
  // compressedSize of them are there), to the open file `fd`. The method
  // is 0 or 8.
  MemberResult Write(const ZipEntry& entry, const unsigned char* data, int fd);

 private:
  MemberResult Inflate(const ZipEntry& entry, const unsigned char* data, int fd);
  MemberResult Stream(const ZipEntry& entry, const unsigned char* data, int fd);

  // At least `size` bytes in buffer_, left uninitialised; nullptr when
  // they cannot be had.
  unsigned char* Buffer(std::size_t size);

  libdeflate_decompressor* decompressor_;
  // Kept from member to member; never filled before use.
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_ = 0;
};

}  // namespace tavro::unarchiver
