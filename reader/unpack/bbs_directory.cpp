#include "reader/unpack/bbs_directory.h"

#include <cerrno>
#include <strings.h>

#include "reader/files/reply_file.h"
#include "reader/platform/file_system.h"
#include "reader/platform/text_file.h"

namespace tavro {
namespace {

enum class Lookup { Created, Existing, Refused };

// Creates a missing directory. Links are never taken for the directory they
// point to: emptying one would delete files elsewhere.
Lookup CreateOrFind(const std::string& path) {
  const std::string resolved = ResolveName(path);
  const auto slash = resolved.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : resolved.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  for (const auto& entry : FindEntries(parent, "*", FindKind::Directories)) {
    if (entry == name) return Lookup::Existing;
  }
  if (FileExists(resolved) || DirectoryExists(resolved)) {
    errno = ENOTDIR;  // a file, or a link that only points at a directory
    return Lookup::Refused;
  }
  return CreateDirectory(path) ? Lookup::Created : Lookup::Refused;
}

// The first file that could not be deleted, when one could not.
std::optional<FileError> DeleteMatching(const std::string& directory, const char* pattern) {
  std::optional<FileError> failure;
  for (const auto& name : FindEntries(directory, pattern, FindKind::Files)) {
    const std::string path = JoinPath(directory, name);
    if (!DeleteFile(path) && !failure) failure = FileError{path, errno};
  }
  return failure;
}

}  // namespace

bool IsReaderDirectory(const std::string& name) {
  return strcasecmp(name.c_str(), kWorkDirectory) == 0 ||
         strcasecmp(name.c_str(), kStagingDirectory) == 0;
}

bool IsPlainBbsId(const std::string& id) {
  if (id.empty() || id[0] == '.' || id[0] == '-') return false;
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ' ' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool PrepareDirectory(const std::string& directory) {
  const Lookup lookup = CreateOrFind(directory);
  if (lookup != Lookup::Existing) return lookup == Lookup::Created;
  const std::string resolved = ResolveName(directory);
  RemoveSymbolicLinks(resolved);
  DeleteMatching(resolved, "*");
  return true;
}

std::optional<FileError> RemoveBbsDirectory(const std::string& directory) {
  const Lookup lookup = CreateOrFind(directory);
  if (lookup == Lookup::Refused) return FileError{directory, errno};
  const std::string resolved = ResolveName(directory);
  if (lookup == Lookup::Existing) {
    RemoveSymbolicLinks(resolved);
    if (auto failure = DeleteMatching(resolved, "*")) return failure;
  }
  if (!RemoveDirectory(resolved)) return FileError{resolved, errno};
  return std::nullopt;
}

std::optional<FileError> ClearMessages(const std::string& directory, const std::string& bbsId) {
  const Lookup lookup = CreateOrFind(directory);
  if (lookup == Lookup::Created) return std::nullopt;
  if (lookup == Lookup::Refused) return FileError{directory, errno};
  const std::string resolved = ResolveName(directory);
  // Replies kept after their messages went would be packed and sent later,
  // though the user was told they were deleted.
  if (auto failure = DeleteAllReplies(resolved, bbsId)) return failure;
  // Back under the name it had, whatever its case.
  const std::string control = ResolveName(JoinPath(resolved, "control.dat"));
  const std::string kept = JoinPath(resolved, "control.tmp");
  const bool moved = FileExists(control) && MoveFile(control, kept);
  std::optional<FileError> failure;
  for (const char* pattern : {"*.ndx", "*.", "*.txt", "*.ptr", "*.dat", "*.red"}) {
    auto missed = DeleteMatching(resolved, pattern);
    if (!failure) failure = std::move(missed);
  }
  if (moved) MoveFile(kept, control);
  return failure;
}

std::optional<PacketStamp> ExistingMessages(const std::string& bbsId) {
  TextFile file = TextFile::Open(JoinPath(ResolveName(bbsId), "Control.Dat"));
  PacketStamp stamp;
  if (!file || ReadPacketStampFrom(file, stamp) != 1) return std::nullopt;
  return stamp;
}

bool RepliesExist(const std::string& bbsId) {
  return File::Open(JoinPath(ResolveName(bbsId), "Replies.NDX"), OpenMode::Read).IsOpen();
}

}  // namespace tavro
