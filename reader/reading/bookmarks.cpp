#include "reader/reading/bookmarks.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"
#include "reader/reading/read_marks.h"

namespace tavro {
namespace {

constexpr std::size_t kRecordSize = sizeof(IndexEntry);
constexpr std::size_t kFlagSize = 2;
// Far beyond the 65535 records a view can show; a larger file is not read.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

std::string BookmarkPath(const std::string& directory) {
  return JoinPath(directory, IndexFileName(kBookmarksSelector));
}

std::int32_t RecordBlock(const std::string& records, std::size_t i) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(records.data() + i * kRecordSize);
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The file's bytes; "" for a missing file, nullopt for one that exists but
// cannot be read.
std::optional<std::string> ReadRecords(const std::string& path) {
  if (auto contents = ReadWholeFile(path, kMaxFileSize)) return contents;
  if (FileExists(path)) return std::nullopt;
  return std::string();
}

// The bookmarks view's read flags without those at the given record
// positions (ascending), so the others stay with their records.
std::string KeptReadFlags(const std::string& flags, const std::vector<std::size_t>& removed) {
  std::string kept;
  std::size_t next = 0;
  for (std::size_t i = 0; i < flags.size() / kFlagSize; ++i) {
    if (next < removed.size() && removed[next] == i) {
      ++next;
      continue;
    }
    kept.append(flags, i * kFlagSize, kFlagSize);
  }
  return kept;
}

}  // namespace

bool AddBookmark(const std::string& directory, const IndexEntry& entry) {
  return AppendIndexRecord(BookmarkPath(directory), entry);
}

bool RemoveBookmark(const std::string& directory, std::int32_t block) {
  const std::string path = BookmarkPath(directory);
  const auto records = ReadRecords(path);
  if (!records) return false;
  std::string kept;
  std::vector<std::size_t> removed;
  for (std::size_t i = 0; i < records->size() / kRecordSize; ++i) {
    if (RecordBlock(*records, i) == block) {
      removed.push_back(i);
    } else {
      kept.append(*records, i * kRecordSize, kRecordSize);
    }
  }
  const std::string flagsPath = JoinPath(directory, kBookmarkReadFlagsFile);
  const auto flags = removed.empty() ? std::nullopt : ReadWholeFile(flagsPath, kMaxFileSize);
  if (!flags) return ReplaceFileContents(path, kept);
  const std::string keptFlags = KeptReadFlags(*flags, removed);
  return ReplaceFilePair(
      flagsPath, [&](File& out) { return out.Write(keptFlags.data(), keptFlags.size()); }, path,
      [&](File& out) { return out.Write(kept.data(), kept.size()); });
}

bool IsBookmarked(const std::string& directory, std::int32_t block) {
  const auto records = ReadWholeFile(BookmarkPath(directory), kMaxFileSize);
  if (!records) return false;
  for (std::size_t i = 0; i < records->size() / kRecordSize; ++i) {
    if (RecordBlock(*records, i) == block) return true;
  }
  return false;
}

bool BookmarkSet::Refresh(const std::string& directory) {
  std::string records = ReadWholeFile(BookmarkPath(directory), kMaxFileSize).value_or("");
  records.resize(records.size() - records.size() % kRecordSize);
  if (records == records_) return false;
  records_ = std::move(records);
  blocks_.clear();
  for (std::size_t i = 0; i < records_.size() / kRecordSize; ++i) {
    blocks_.push_back(RecordBlock(records_, i));
  }
  std::sort(blocks_.begin(), blocks_.end());
  blocks_.erase(std::unique(blocks_.begin(), blocks_.end()), blocks_.end());
  return true;
}

bool BookmarkSet::Contains(std::int32_t block) const {
  return std::binary_search(blocks_.begin(), blocks_.end(), block);
}

}  // namespace tavro
