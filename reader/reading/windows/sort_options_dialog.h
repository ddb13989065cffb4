// "Sorting Options": the three sort levels of one reading
// window, or the program's default sort.
#pragma once

#include <QDialog>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace tavro {

struct ReadingState;

class SortOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // With a reading window's state: that window's sort; without: the defaults.
  // exec() returns 1 after OK or Apply.
  SortOptionsDialog(QWidget* owner, ReadingState* state);

  // The button of `key` (1 .. 6, and 7 Thread at the primary level) in
  // `level` (0 .. 2), or nullptr; the "Descending" box.
  QAbstractButton* KeyButton(int level, int key) const;
  QCheckBox* Descending(int level) const { return descending_[level]; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Accept(bool apply);

  ReadingState* state_;
  std::array<QGroupBox*, 3> groups_ = {};
  std::array<QButtonGroup*, 3> keys_ = {};
  std::array<QCheckBox*, 3> descending_ = {};
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;
};

// "~Default Sorting..." of the main menu: the dialog in defaults mode.
void RunDefaultSortDialog(QWidget* mainWindow);

}  // namespace tavro
