/*
 * Keeps a program-wide table of windows keyed by the address of a BbsEntry: a map for the
 * conference list and Bookmarks window, and a vector for reading windows that outlived their list.
 * A closing list hands its readers to Detach; the next list of that BBS claims them by row
 * position with TakeDetached, then calls CompactDetached. Forget has to run when a record goes,
 * since a later record could be given the same address.
 */
#include "reader/browse/windows/bbs_windows.h"

#include <algorithm>

#include "reader/browse/windows/conference_list.h"

namespace tavro {

BbsWindows& BbsWindows::Instance() {
  static BbsWindows table;
  return table;
}

ConferenceList* BbsWindows::ConferenceListOf(const BbsEntry& bbs) const {
  const auto found = shown_.find(&bbs);
  return found == shown_.end() ? nullptr : found->second.conferenceList.data();
}

// Passing null clears the pointer but leaves the map entry in place until Forget.
void BbsWindows::SetConferenceList(const BbsEntry& bbs, ConferenceList* list) {
  shown_[&bbs].conferenceList = list;
}

QWidget* BbsWindows::BookmarksWindowOf(const BbsEntry& bbs) const {
  const auto found = shown_.find(&bbs);
  return found == shown_.end() ? nullptr : found->second.bookmarksWindow.data();
}

void BbsWindows::SetBookmarksWindow(const BbsEntry& bbs, QWidget* window) {
  shown_[&bbs].bookmarksWindow = window;
}

void BbsWindows::Detach(const BbsEntry& bbs, std::size_t position, QWidget* reader) {
  if (reader) detached_.push_back({&bbs, position, reader});
}

// A claimed record is only emptied, so it cannot be handed out twice; CompactDetached erases it
// later, together with those whose QPointer went null because the window was destroyed.
QWidget* BbsWindows::TakeDetached(const BbsEntry& bbs, std::size_t position) {
  for (Detached& record : detached_) {
    if (record.reader && record.bbs == &bbs && record.position == position) {
      QWidget* reader = record.reader;
      record.reader = nullptr;
      return reader;
    }
  }
  return nullptr;
}

void BbsWindows::CompactDetached() {
  detached_.erase(std::remove_if(detached_.begin(), detached_.end(),
                                 [](const Detached& record) { return !record.reader; }),
                  detached_.end());
  if (detached_.empty()) detached_.shrink_to_fit();
}

std::vector<QWidget*> BbsWindows::DetachedWindows(const BbsEntry& bbs) const {
  std::vector<QWidget*> windows;
  for (const Detached& record : detached_) {
    if (record.reader && record.bbs == &bbs) windows.push_back(record.reader);
  }
  return windows;
}

void BbsWindows::Forget(const BbsEntry& bbs) {
  shown_.erase(&bbs);
  detached_.erase(std::remove_if(detached_.begin(), detached_.end(),
                                 [&bbs](const Detached& record) { return record.bbs == &bbs; }),
                  detached_.end());
}

}  // namespace tavro
