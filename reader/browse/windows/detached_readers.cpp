#include "reader/browse/windows/detached_readers.h"

#include <algorithm>

namespace tavro {

DetachedReaders& DetachedReaders::Instance() {
  static DetachedReaders table;
  return table;
}

void DetachedReaders::Add(const std::string* directory, std::size_t position, QWidget* reader) {
  if (reader) records_.push_back({directory, position, reader});
}

QWidget* DetachedReaders::Take(const std::string* directory, std::size_t position) {
  for (Record& record : records_) {
    if (record.reader && record.directory == directory && record.position == position) {
      QWidget* reader = record.reader;
      record.reader = nullptr;
      return reader;
    }
  }
  return nullptr;
}

void DetachedReaders::Compact() {
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [](const Record& record) { return !record.reader; }),
                 records_.end());
  if (records_.empty()) records_.shrink_to_fit();
}

std::vector<QWidget*> DetachedReaders::Windows(const std::string* directory) const {
  std::vector<QWidget*> windows;
  for (const Record& record : records_) {
    if (record.reader && record.directory == directory) windows.push_back(record.reader);
  }
  return windows;
}

}  // namespace tavro
