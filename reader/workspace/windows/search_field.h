// "Find in all BBSes" in the one-window layout: a search field over the
// folder tree, its results listed under it as they stream in (BBS,
// conference, date, From, Subject and the found line). Opening a result
// shows its message in the layout: its view selected in the tree, its row
// in the list and the message in the pane. The field searches every BBS,
// or the BBS or conference selected in the tree, newest first or BBS by
// BBS. Esc stops a running search, and else clears the field and its
// results.
#pragma once

#include <QWidget>

#include "reader/search/search_run.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace tavro {

class StreamedSearch;

class SearchField : public QWidget {
  Q_OBJECT

 public:
  explicit SearchField(QWidget* parent);

  QLineEdit* Text() const { return text_; }
  QTreeView* Results() const { return results_; }
  // The count of what was found, or why nothing is searched.
  QLabel* Note() const { return note_; }
  StreamedSearch* Search() const { return search_; }
  // The text takes the keys, all of it selected.
  void Focus();
  // The folder tree whose selected BBS or conference the choices "This
  // BBS" and "This conference" search.
  void FollowTree(const QTreeView* tree) { tree_ = tree; }
  // Starts the search the field describes; false (the note says why) when
  // it describes none.
  bool Find();
  // Shows the result of the row; false when its message is gone.
  bool OpenResult(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Finished(SearchEnd end);
  // Every BBS, or what the choice takes of the tree's selection.
  SearchScope Scope() const;
  // The results and the note show while there is something to show.
  void ShowResults(bool shown);

  StreamedSearch* search_ = nullptr;
  QLineEdit* text_ = nullptr;
  QToolButton* choices_ = nullptr;
  QAction* from_ = nullptr;
  QAction* to_ = nullptr;
  QAction* subject_ = nullptr;
  QAction* body_ = nullptr;
  QAction* regular_ = nullptr;
  QAction* thisBbs_ = nullptr;
  QAction* thisConference_ = nullptr;
  QAction* byBbs_ = nullptr;
  const QTreeView* tree_ = nullptr;
  QTreeView* results_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace tavro
