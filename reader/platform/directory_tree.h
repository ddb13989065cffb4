// Whole directory trees: what they hold, removing them, and the free space
// of the file system they are on. Symbolic links are never followed, so
// nothing outside the tree is counted or removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

struct TreeUsage {
  std::uint64_t bytes = 0;    // sizes of the regular files
  std::uint64_t entries = 0;  // files, directories and anything else
};

// What is below `directory` (not the directory itself). The walk stops once
// more than `maxEntries` entries or more than `maxBytes` bytes are counted,
// so a tree of millions of files costs no more than the limits.
TreeUsage MeasureTree(const std::string& directory, std::uint64_t maxEntries,
                      std::uint64_t maxBytes);

// Removes `directory` with everything below it; a link is removed as a
// link. True when nothing of it is left.
bool RemoveTree(const std::string& directory);

// Moves every entry of the directory `from` into the directory `to` by
// renaming (one file system): a directory whose name `to` holds as a
// directory already has its entries moved into that one. Links are left
// where they are. False when an entry could not be moved or directories
// nest deeper than a packet's would; what moved stays moved.
bool MoveTreeInto(const std::string& from, const std::string& to);

// Gives every directory below `directory` mode 0700 and every regular file
// 0600: what another program wrote there (an unarchiver keeps the modes a
// packet carries) is made the user's alone, as the reader's own files are.
void RestrictTreeToOwner(const std::string& directory);

// Bytes that an unprivileged writer may still use on the file system that
// holds `path`; nullopt when it cannot be asked.
std::optional<std::uint64_t> FreeSpace(const std::string& path);

}  // namespace tavro
