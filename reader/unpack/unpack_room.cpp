#include "reader/unpack/unpack_room.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <unistd.h>

#include "reader/files/control_file.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// Hidden, and no BBS id may start with ".", so a room is never taken for a
// BBS directory.
constexpr const char* kRoomPrefix = ".TVRUnpack.";
// Beside the directory in the room; no BBS directory has this name either.
constexpr const char* kTemporaryName = ".tmp";

// Every name in `directory` but "." and "..", links and other kinds of file
// included (FindEntries leaves them out).
std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

UnpackRoom::UnpackRoom(const std::string& directory) : directory_(directory) {
  std::string room = std::string(kRoomPrefix) + "XXXXXX";
  if (!mkdtemp(room.data())) return;  // mode 0700: the reader's alone
  const std::string target = JoinPath(room, directory);
  const std::string temporary = JoinPath(room, kTemporaryName);
  if (mkdir(temporary.c_str(), 0700) != 0 || rename(directory.c_str(), target.c_str()) != 0) {
    const int error = errno;
    RemoveTree(room);
    errno = error;
    return;
  }
  room_ = room;
  target_ = target;
  temporary_ = temporary;
}

UnpackRoom::~UnpackRoom() {
  if (Entered()) Leave();
}

std::vector<std::string> UnpackRoom::RemoveEscapes() {
  std::vector<std::string> escapes;
  for (const std::string& name : EntriesOf(room_)) {
    if (name == directory_ || name == kTemporaryName) continue;
    const std::string path = JoinPath(room_, name);
    struct stat info;
    const bool directory = lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    escapes.push_back("../" + name + (directory ? "/" : ""));
    if (directory) {
      RemoveTree(path);
    } else {
      unlink(path.c_str());
    }
  }
  return escapes;
}

bool UnpackRoom::Leave() {
  if (!Entered()) return true;
  RemoveEscapes();
  const bool back = rename(target_.c_str(), directory_.c_str()) == 0;
  const int error = errno;
  RemoveTree(room_);
  room_.clear();
  target_.clear();
  temporary_.clear();
  errno = error;
  return back;
}

void RemoveUnpackRooms() {
  const std::string prefix = kRoomPrefix;
  for (const std::string& name : FindEntries(".", "*", FindKind::Directories)) {
    if (name.compare(0, prefix.size(), prefix) == 0) RemoveTree(name);
  }
}

}  // namespace tavro
