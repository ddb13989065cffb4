// "Find in all BBSes": a search across every unpacked BBS (or one BBS, or
// one of its conferences) for words or a regular expression in the chosen
// fields. Results stream into the list as the workers find them, newest
// first or BBS by BBS, each with its matching line; Esc or Cancel stops the
// search at once. Opening a result shows that message in its conference's
// reading window (in the one-window layout while that is shown), and the
// list stays for the next.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "reader/search/search_run.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace tavro {

class SearchResultsModel;
class StreamedSearch;

class FindWindow : public QWidget {
  Q_OBJECT

 public:
  // `closed` runs once the window is done with itself and may be destroyed.
  explicit FindWindow(std::function<void(QWidget&)> closed, QWidget* parent = nullptr);
  ~FindWindow() override;

  QLineEdit* SearchText() const { return text_; }
  QTreeView* Results() const { return view_; }
  SearchResultsModel* Model() const { return model_; }
  // Whether a search is running.
  bool Searching() const;

  // Starts the search the controls describe; false (the user told why)
  // when they describe none.
  bool Find();
  // Stops the running search.
  void CancelSearch();
  // Shows the result of the row in its reading window; false when the
  // message is no longer there.
  bool OpenResult(int row);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  // The scope box's BBSes again, keeping the choice where it is still listed.
  void FillScopes();
  void FillConferences();
  void Finished(SearchEnd end);

  std::function<void(QWidget&)> closed_;
  QLineEdit* text_ = nullptr;
  QCheckBox* regular_ = nullptr;
  QCheckBox* from_ = nullptr;
  QCheckBox* to_ = nullptr;
  QCheckBox* subject_ = nullptr;
  QCheckBox* body_ = nullptr;
  QComboBox* scope_ = nullptr;
  QComboBox* conference_ = nullptr;
  QComboBox* order_ = nullptr;
  QPushButton* findButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QTreeView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QProgressBar* progress_ = nullptr;
  StreamedSearch* search_ = nullptr;
  SearchResultsModel* model_ = nullptr;  // the search's
};

}  // namespace tavro
