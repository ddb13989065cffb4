// The window list: a hidden window inside the main client that names every
// window of the reader, sorted by text, so that the user can jump to one.
#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;

namespace tavro {

class WindowList : public QWidget {
  Q_OBJECT

 public:
  explicit WindowList(QWidget* parent = nullptr);
  ~WindowList() override;

  // The reader's one window list, or none before the main window made it.
  static WindowList* Instance();

  QListWidget* List() const { return list_; }
  void Add(const QString& text, QWidget* window);
  void Remove(QWidget* window);
  // Gives the chosen entry's window the focus (if it still exists) and hides.
  void Choose(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FocusChanged(QWidget* previous, QWidget* now);
  void Hide();

  QListWidget* list_;
};

// Entries texts: " SELECT BBS" for the BBS list, "%s CONFERENCES" for a
// conference list, and what each other window chooses. Entries of a window
// that is destroyed leave by themselves.
void AddWindowListEntry(const QString& text, QWidget* window);
void RemoveWindowListEntry(QWidget* window);

}  // namespace tavro
