#include "reader/search/windows/program_search_index.h"

#include "reader/browse/bbs_changes.h"
#include "reader/search/search_index.h"

namespace tavro {

IndexWorker& ProgramSearchIndex() {
  static IndexWorker worker(kSearchDatabaseName);
  return worker;
}

void StartProgramSearchIndex() {
  ProgramSearchIndex().RefreshHome();
  SetBbsChangeListener([](const std::string& directory, BbsChange change) {
    if (change == BbsChange::kUnpacked) {
      ProgramSearchIndex().Index(directory);
    } else {
      ProgramSearchIndex().Remove(directory);
    }
  });
}

}  // namespace tavro
