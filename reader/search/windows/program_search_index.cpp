#include "reader/search/windows/program_search_index.h"

#include <filesystem>

#include "reader/browse/bbs_changes.h"
#include "reader/search/search_index.h"

namespace tavro {

IndexWorker& ProgramSearchIndex() {
  // Named whole now: the worker's thread opens it later, wherever the
  // current directory is by then.
  static IndexWorker worker(std::filesystem::absolute(kSearchDatabaseName).string());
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
