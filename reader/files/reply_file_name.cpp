#include "reader/files/reply_file_name.h"

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"

namespace tavro {

std::string ReplyFileName(const std::string& bbsId) { return ShortBbsId(bbsId) + ".MSG"; }

std::string ReplyFilePath(const std::string& directory, const std::string& bbsId) {
  std::string path = JoinPath(directory, ReplyFileName(bbsId));
  if (bbsId.size() > kBbsIdLength) {
    // Stored before the reply file took the short name: adopted, not lost.
    // Until the rename succeeds the long-named file stays the one in use,
    // so that no second reply file starts under the short name.
    const std::string longPath = JoinPath(directory, bbsId + ".MSG");
    if (!FileExists(path) && FileExists(longPath) && !MoveFile(longPath, path)) {
      return ResolveName(longPath);
    }
  }
  return path;
}

}  // namespace tavro
