#include "reader/browse/bbs_entry.h"

namespace tavro {

std::unique_ptr<BbsEntry> LoadBbsEntry(const std::string& directory) {
  std::unique_ptr<ControlInfo> control = ReadControlFile(directory);
  if (!control) return nullptr;
  auto entry = std::make_unique<BbsEntry>();
  entry->directory = directory;
  entry->control = std::move(*control);
  entry->door = ReadDoorFile(directory);
  return entry;
}

}  // namespace tavro
