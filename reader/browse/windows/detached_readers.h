// The reading windows whose conference list closed while they stayed open,
// one table for the whole program. The next conference list of the same
// BBS takes each back for the row at the same position.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <string>
#include <vector>

namespace tavro {

class DetachedReaders {
 public:
  static DetachedReaders& Instance();

  // `directory` is the BbsEntry's own string: records are matched by its
  // address, not by its text.
  void Add(const std::string* directory, std::size_t position, QWidget* reader);
  // The window still open for that BBS and row position; its record is
  // cleared. None when there is none.
  QWidget* Take(const std::string* directory, std::size_t position);
  // Drops the records taken over or whose window has gone.
  void Compact();
  // The windows still open of one BBS.
  std::vector<QWidget*> Windows(const std::string* directory) const;
  std::size_t Size() const { return records_.size(); }

 private:
  struct Record {
    const std::string* directory;
    std::size_t position;
    QPointer<QWidget> reader;
  };
  std::vector<Record> records_;
};

}  // namespace tavro
