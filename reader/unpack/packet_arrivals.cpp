#include "reader/unpack/packet_arrivals.h"

#include <sys/stat.h>

#include "reader/platform/file_system.h"

namespace tavro {

std::vector<PacketFileState> PacketFileStates(const std::string& directory) {
  std::vector<PacketFileState> states;
  for (const std::string& name : FindEntries(directory, "*.q*", FindKind::Files)) {
    struct stat status {};
    if (lstat((directory + "/" + name).c_str(), &status) != 0) continue;  // gone meanwhile
    states.push_back(PacketFileState{
        name, static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
  }
  return states;
}

void PacketArrivals::Begin(const std::vector<PacketFileState>& present) {
  known_.clear();
  changing_.clear();
  for (const PacketFileState& file : present) known_.insert(file.name);
}

PacketArrivals::Look PacketArrivals::Next(const std::vector<PacketFileState>& present) {
  Look look;
  std::set<std::string> names;
  std::map<std::string, PacketFileState> changing;
  for (const PacketFileState& file : present) {
    names.insert(file.name);
    if (known_.count(file.name)) continue;
    const auto before = changing_.find(file.name);
    if (before != changing_.end() && before->second.size == file.size &&
        before->second.modifiedNanoseconds == file.modifiedNanoseconds) {
      look.arrived.push_back(file.name);
      continue;
    }
    changing[file.name] = file;
    look.unsettled = true;
  }
  // What went is forgotten, so that it arrives again when it comes back.
  for (auto it = known_.begin(); it != known_.end();) {
    it = names.count(*it) ? std::next(it) : known_.erase(it);
  }
  known_.insert(look.arrived.begin(), look.arrived.end());
  changing_.swap(changing);
  return look;
}

}  // namespace tavro
