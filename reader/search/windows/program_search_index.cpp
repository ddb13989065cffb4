#include "reader/search/windows/program_search_index.h"

#include "reader/browse/bbs_changes.h"
#include "reader/browse/bbs_list_rows.h"
#include "reader/search/search_index.h"

namespace tavro {

IndexWorker& ProgramSearchIndex() {
  static IndexWorker worker(kSearchDatabaseName);
  return worker;
}

void StartProgramSearchIndex() {
  IndexWorker& worker = ProgramSearchIndex();
  std::vector<std::string> directories;
  for (const auto& bbs : ScanBbsDirectories()) directories.push_back(bbs->directory);
  worker.Refresh(std::move(directories));
  SetBbsChangeListener([](const std::string& directory, BbsChange change) {
    if (change == BbsChange::kUnpacked) {
      ProgramSearchIndex().Index(directory);
    } else {
      ProgramSearchIndex().Remove(directory);
    }
  });
}

}  // namespace tavro
