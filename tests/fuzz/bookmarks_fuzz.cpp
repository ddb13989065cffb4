// Bookmark.NDX and the bookmarks view's read flags over fuzzed contents:
// lookups answer as the records say, a removal takes exactly the records of
// its block and their flags, and an added bookmark is read back as written.
//
// Input: which block to use (a record's place, else the four bytes that
// follow), the extra byte of an added record, then Bookmark.NDX and
// bookmark.RED (parts).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/reading/bookmarks.h"
#include "reader/reading/read_marks.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr std::size_t kRecord = sizeof(IndexEntry);

std::int32_t BlockAt(const std::string& records, std::size_t i) {
  std::uint32_t block = 0;
  for (std::size_t b = 0; b < 4; ++b)
    block |= static_cast<std::uint32_t>(static_cast<unsigned char>(records[i * kRecord + b]))
             << 8 * b;
  return static_cast<std::int32_t>(block);
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");

  fuzz::FuzzInput input(data, size);
  const std::uint8_t place = input.Byte();
  const std::uint32_t given = input.Word() | static_cast<std::uint32_t>(input.Word()) << 16;
  const std::uint8_t extra = input.Byte();
  const std::string records = input.Part();
  const std::string flags = input.Part();
  const std::string recordsPath = JoinPath(directory, IndexFileName(kBookmarksSelector));
  const std::string flagsPath = JoinPath(directory, kBookmarkReadFlagsFile);
  FUZZ_CHECK(WriteFileBytes(recordsPath, records));
  FUZZ_CHECK(WriteFileBytes(flagsPath, flags));

  const std::size_t count = records.size() / kRecord;
  const auto block = place < count ? BlockAt(records, place) : static_cast<std::int32_t>(given);
  bool marked = false;
  for (std::size_t i = 0; i < count; ++i) marked = marked || BlockAt(records, i) == block;
  FUZZ_CHECK(IsBookmarked(directory, block) == marked);
  BookmarkSet set;
  FUZZ_CHECK(set.Refresh(directory) == (count > 0));
  FUZZ_CHECK(set.Contains(block) == marked);
  FUZZ_CHECK(!set.Refresh(directory));

  FUZZ_CHECK(RemoveBookmark(directory, block));
  std::string keptRecords, keptFlags;
  for (std::size_t i = 0; i < count; ++i) {
    if (BlockAt(records, i) != block) keptRecords.append(records, i * kRecord, kRecord);
  }
  // Flags go by record position; those past the records stay.
  for (std::size_t i = 0; i < flags.size() / 2; ++i) {
    if (i >= count || BlockAt(records, i) != block) keptFlags.append(flags, 2 * i, 2);
  }
  FUZZ_CHECK(ReadFileBytes(recordsPath) == keptRecords);
  FUZZ_CHECK(ReadFileBytes(flagsPath) == (marked ? keptFlags : flags));
  FUZZ_CHECK(!IsBookmarked(directory, block));
  FUZZ_CHECK(set.Refresh(directory) == marked);
  FUZZ_CHECK(!set.Contains(block));

  IndexEntry entry;
  entry.block = block;
  entry.extra = extra;
  FUZZ_CHECK(AddBookmark(directory, entry));
  const std::string added = ReadFileBytes(recordsPath);
  FUZZ_CHECK(added.size() == keptRecords.size() + kRecord);
  FUZZ_CHECK(added.compare(0, keptRecords.size(), keptRecords) == 0);
  FUZZ_CHECK(BlockAt(added, added.size() / kRecord - 1) == block);
  FUZZ_CHECK(static_cast<std::uint8_t>(added.back()) == extra);
  FUZZ_CHECK(IsBookmarked(directory, block));
  return 0;
}
