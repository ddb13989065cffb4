// Which packets have arrived in a watched directory: files matching
// "*.q*" that were not there when watching began, once they have kept
// their size and modification time from one look to the next, so that a
// download still being written is never taken for a packet.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavro {

struct PacketFileState {
  std::string name;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
};

// The "*.q*" files of `directory` (case ignored), sorted by name.
std::vector<PacketFileState> PacketFileStates(const std::string& directory);

class PacketArrivals {
 public:
  // The files present when watching begins have not arrived.
  void Begin(const std::vector<PacketFileState>& present);

  struct Look {
    std::vector<std::string> arrived;  // settled since the last look, sorted
    bool unsettled = false;            // a new file still changes: look again
  };
  // One look, a settle delay after a change or after the last look. A file
  // that goes and comes back arrives again.
  Look Next(const std::vector<PacketFileState>& present);

 private:
  std::set<std::string> known_;
  std::map<std::string, PacketFileState> changing_;
};

}  // namespace tavro
