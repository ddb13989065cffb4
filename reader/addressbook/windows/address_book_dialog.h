// The modeless "Address Book": the entries of the address book file by
// search key, found as the user types, added, changed and deleted through
// the entry dialog, and dragged (whole, name only, address only) onto an
// envelope with the right mouse button.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/addressbook/address_book_file.h"
#include "reader/addressbook/address_book_store.h"
#include "reader/addressbook/windows/address_drag.h"
#include "reader/addressbook/windows/address_fields.h"
#include "reader/widgets/window_messages.h"

class QDrag;
class QListWidget;
class QPushButton;

namespace tavro {

class AddressBookDialog : public QWidget {
  Q_OBJECT

 public:
  // What the window around the dialog does for it.
  struct Hooks {
    std::function<void()> showHelp;
    std::function<void(QWidget& dialog)> closed;  // done: it may be destroyed
  };
  // Every drag the dialogs start goes through here (QDrag::exec when none
  // is set), so that a test can see what it carries.
  using DragHook = std::function<void(QDrag&)>;
  static void SetDragHook(DragHook hook);

  // Opens the address book file at `path`; without one the dialog shows
  // the empty book.
  AddressBookDialog(const std::string& path, Hooks hooks, QWidget* parent = nullptr);

  QListWidget* KeyList() const { return list_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  // The list again from the store's entries; `select` when it is among
  // them, else the first entry, is shown.
  void FillList(std::optional<std::uint64_t> select);
  void ShowRow(int row);
  void ShowEmpty();
  void EnableRecordControls(bool enable);
  void Search(const QString& text);
  void NewEntry();
  void EditEntry();
  void DeleteEntry();
  // Runs the entry dialog on `start`, this dialog hidden meanwhile.
  std::optional<AddressRecord> RunEntryDialog(const AddressRecord& start);
  // Tells the user when a write found the entry changed or failed.
  void ReportWrite(AddressWrite result);
  // What a right-button drag begun over `widget` carries.
  AddressDragPart DragPartOver(const QObject* widget) const;
  bool TrackDrag(QObject* over, QMouseEvent* event);
  void StartDrag(AddressDragPart part);

  AddressBookStore store_;
  Hooks hooks_;
  AddressFields fields_;
  QListWidget* list_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* help_ = nullptr;
  // The record shown, as the file held it when it was read.
  std::optional<AddressRecord> current_;
  std::uint64_t currentOffset_ = 0;
  int currentRow_ = -1;
  // Where a right-button press began, over what.
  QPoint dragStart_;
  QPointer<QObject> dragOver_;
  bool closed_ = false;
};

// Every live entry of the book at `path` as a drag of the whole entry
// (name and network address), ordered by name ignoring case; none when the
// book cannot be read.
std::vector<AddressDrag> AddressBookChoices(const std::string& path);

}  // namespace tavro
