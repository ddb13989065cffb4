// Tags an inbound file as the packet scan would have tagged it as it is now,
// for tests that start from a packet identified by an earlier run.
#pragma once

#include <string>

#include "reader/files/tags.h"
#include "reader/platform/file_system.h"

namespace tavro::testsupport {

// False when the file is missing or a tag cannot be written.
inline bool TagAsIdentified(const std::string& path, const std::string& id,
                            const std::string& date) {
  const auto version = FileVersionOf(path);
  return version && SetTag(path, kTagBbsId, 0, id) == 0 && SetTag(path, kTagDate, 0, date) == 0 &&
         SetTag(path, kTagPacketFile, 0,
                std::to_string(version->size) + " " + std::to_string(version->modified)) == 0;
}

}  // namespace tavro::testsupport
