// The controls both address book dialogs share: the search key above a
// control of the dialog's own on the left, name and network address at the
// top right and the notes below them, each group in an etched frame.
#pragma once

#include <QString>
#include <string>

#include "reader/addressbook/address_book_file.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QWidget;

namespace tavro {

// The longest notes, in CP437 bytes.
constexpr int kAddressNotesLimit = sizeof(AddressRecord::notes);

struct AddressFields {
  QLabel* keyLabel = nullptr;
  QLineEdit* key = nullptr;
  QLabel* nameLabel = nullptr;
  QLineEdit* name = nullptr;
  QLabel* addressLabel = nullptr;
  QLineEdit* address = nullptr;
  QLabel* notesLabel = nullptr;
  QPlainTextEdit* notes = nullptr;
  QWidget* groups[3] = {};  // what the frames go around

  // Puts the controls into `layout` of `dialog`, `below` under the search
  // key, each text field held to `fieldLimit` CP437 bytes.
  void Build(QWidget* dialog, QGridLayout* layout, QWidget* below, int fieldLimit);
  void PaintFrames(QPainter& painter) const;
  // The field's text as the record's CP437 bytes, and a record field shown.
  static std::string Bytes(const QLineEdit* field);
  static QString Shown(const char* field, std::size_t size);
};

}  // namespace tavro
