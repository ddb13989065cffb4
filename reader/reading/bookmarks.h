// Bookmark.NDX: the bookmarks of a BBS, 5-byte records (block, extra byte)
// in the order they were added. A bookmark is known by its block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/files/index_files.h"

namespace tavro {

// Appends the entry; false when the file cannot be written, nothing of the
// record then being left in it. Trailing bytes that make no whole record are
// dropped first, so the new record is read back as written.
bool AddBookmark(const std::string& directory, const IndexEntry& entry);

// Removes every record with this block, writing the rest to a new file that
// replaces the old one. The read flags of the removed records go from
// "bookmark.RED" at the same record positions, so every remaining bookmark
// keeps its read mark. A missing file becomes an empty one; a file that
// exists but cannot be read is left alone (false). When either file cannot
// be replaced, both stay as they were (false).
bool RemoveBookmark(const std::string& directory, std::int32_t block);

// True when a record has the block; false when none has or the file cannot
// be read.
bool IsBookmarked(const std::string& directory, std::int32_t block);

// The blocks of Bookmark.NDX held in memory, for asking about many messages
// (every row of a message list) with one read of the file.
class BookmarkSet {
 public:
  // Reads the file again; true when its records differ from those held.
  // A file that cannot be read holds no bookmarks.
  bool Refresh(const std::string& directory);
  bool Contains(std::int32_t block) const;

 private:
  std::string records_;               // the file's bytes as last read
  std::vector<std::int32_t> blocks_;  // sorted, without repeats
};

}  // namespace tavro
