// The "Select Path" dialog: picks the directory a REP packet goes to, from
// one tree of the file system's directories or typed. The choice goes to
// the owner as PathChosen; the dialog's result is 1 when it went.
#pragma once

#include <QDialog>
#include <string>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace tavro {

class SelectPathDialog : public QDialog {
 public:
  // Starts at `startingPath` (empty: the current directory).
  SelectPathDialog(QWidget* owner, const std::string& startingPath);

  QTreeView* Tree() const { return tree_; }
  QLineEdit* PathField() const { return pathField_; }

 private:
  void TakeTypedPath();
  void TakeDefault();
  void Report(const std::string& path);

  QWidget* owner_;
  QFileSystemModel* model_;
  QTreeView* tree_;
  QLineEdit* pathField_;
};

// Runs the dialog modally for `owner`, which takes PathChosen.
int RunSelectPathDialog(QWidget* owner, const std::string& startingPath);

}  // namespace tavro
