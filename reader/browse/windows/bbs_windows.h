// Which window shows what of a BBS, one table for the whole program: the
// BBS's conference list, its Bookmarks reading window, and the reading
// windows whose conference list closed while they stayed open (the next
// list of the same BBS takes each back for the row at the same position).
// The reading windows of an open list's rows are kept by that list.
//
// A BBS is named by its BbsEntry, the BBS list's record, compared by
// address: two records of the same directory text are two BBSes. Windows
// that go are dropped by themselves.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <map>
#include <vector>

namespace tavro {

class ConferenceList;
struct BbsEntry;

class BbsWindows {
 public:
  static BbsWindows& Instance();

  // The open conference list of `bbs`, or none.
  ConferenceList* ConferenceListOf(const BbsEntry& bbs) const;
  void SetConferenceList(const BbsEntry& bbs, ConferenceList* list);
  // The reading window of the Bookmarks view of `bbs`, or none.
  QWidget* BookmarksWindowOf(const BbsEntry& bbs) const;
  void SetBookmarksWindow(const BbsEntry& bbs, QWidget* window);

  // The reading windows left open when the BBS's list closed, by the
  // position of their rows.
  void Detach(const BbsEntry& bbs, std::size_t position, QWidget* reader);
  // The window still open for that row position, taken out of the table;
  // none when there is none.
  QWidget* TakeDetached(const BbsEntry& bbs, std::size_t position);
  // Drops the records taken over or whose window has gone.
  void CompactDetached();
  std::vector<QWidget*> DetachedWindows(const BbsEntry& bbs) const;
  std::size_t DetachedCount() const { return detached_.size(); }

  // The record of `bbs` is going: what is kept of its windows goes too.
  void Forget(const BbsEntry& bbs);

 private:
  struct Shown {
    QPointer<ConferenceList> conferenceList;
    QPointer<QWidget> bookmarksWindow;
  };
  struct Detached {
    const BbsEntry* bbs;
    std::size_t position;
    QPointer<QWidget> reader;
  };
  std::map<const BbsEntry*, Shown> shown_;
  std::vector<Detached> detached_;
};

}  // namespace tavro
