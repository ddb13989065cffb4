#include "reader/search/windows/program_search_index.h"

#include <filesystem>
#include <memory>

#include "reader/browse/bbs_changes.h"
#include "reader/search/search_index.h"

namespace tavro {
namespace {

std::unique_ptr<IndexWorker>& Worker() {
  static std::unique_ptr<IndexWorker> worker;
  return worker;
}

}  // namespace

IndexWorker& ProgramSearchIndex() {
  std::unique_ptr<IndexWorker>& worker = Worker();
  // Named whole now: the worker's thread opens it later, wherever the
  // current directory is by then.
  if (!worker) {
    worker = std::make_unique<IndexWorker>(std::filesystem::absolute(kSearchDatabaseName).string());
  }
  return *worker;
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

void StopProgramSearchIndex() { Worker().reset(); }

}  // namespace tavro
