// The modal dialog in which the user adds an address book entry or changes
// one: search key, name, network address and notes.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "reader/addressbook/address_book_file.h"
#include "reader/addressbook/windows/address_fields.h"

class QPushButton;

namespace tavro {

class AddressEntryDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts with the fields of `record` (zeros: all empty).
  AddressEntryDialog(QWidget* owner, const AddressRecord& record, std::function<void()> showHelp);

  // The record the fields make, from zeros: nothing when the key or the
  // name is empty, which saves nothing.
  std::optional<AddressRecord> SavedRecord() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void KeepNotesWithinLimit();

  AddressFields fields_;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_ = nullptr;
  std::function<void()> showHelp_;
};

}  // namespace tavro
