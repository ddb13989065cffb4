// BBS directories in the reader's current directory: which BBS ids may
// name one, and emptying, clearing and removing them.
#pragma once

#include <optional>
#include <string>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"

namespace tavro {

constexpr const char* kWorkDirectory = "TVRWork.$$$";
// Where the packet selected in the packet dialog is unpacked ahead of
// Unpack (packet_staging.h).
constexpr const char* kStagingDirectory = "TVRStage.$$$";

// The reader's own directories among the BBS directories of the home (the
// work and the staging directory), whatever their case: never a BBS.
bool IsReaderDirectory(const std::string& name);

// Packets come from other systems: only an id that is a plain name (no "/",
// "\", control character or blank, not starting with "." or "-") may become
// a directory.
bool IsPlainBbsId(const std::string& id);

// Creates the directory, or deletes every file (not subdirectory) in it.
// False when it cannot be created or the name is taken by something that is
// not a directory (a symbolic link included).
bool PrepareDirectory(const std::string& directory);
// PrepareDirectory, then removes the directory. When it remains: the
// directory (or the first file that could not be deleted) and the system's
// reason.
std::optional<FileError> RemoveBbsDirectory(const std::string& directory);
// Deletes the BBS's stored replies (DeleteAllReplies), then the packet's
// message files (*.ndx, *., *.txt, *.ptr, *.dat, *.red) but keeps
// Control.Dat. The file that could not be deleted, or the directory that
// cannot be made or is no directory, when one could not; the messages stay
// when the replies do.
std::optional<FileError> ClearMessages(const std::string& directory, const std::string& bbsId);

// The stamp of the messages already unpacked for the BBS, if any.
std::optional<PacketStamp> ExistingMessages(const std::string& bbsId);
// Whether the BBS has stored replies (its Replies.NDX opens).
bool RepliesExist(const std::string& bbsId);

}  // namespace tavro
