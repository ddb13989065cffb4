#include "reader/addressbook/windows/address_fields.h"

#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "reader/widgets/cp437_field.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

// Room inside a frame for its two pixels and a little air.
constexpr int kFrameMargin = 6;

QWidget* NewGroup(QWidget* dialog, QLayout* layout) {
  auto* group = new QWidget(dialog);
  layout->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
  group->setLayout(layout);
  return group;
}

QLineEdit* NewField(QWidget* dialog, const char* name, int limit) {
  auto* field = new QLineEdit(dialog);
  field->setObjectName(QString::fromLatin1(name));
  LimitToCp437(field, limit);
  return field;
}

QLabel* NewLabel(QWidget* dialog, const char* name, const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromLatin1(text), dialog);
  label->setObjectName(QString::fromLatin1(name));
  label->setBuddy(buddy);
  return label;
}

}  // namespace

void AddressFields::Build(QWidget* dialog, QGridLayout* layout, QWidget* below, int fieldLimit) {
  key = NewField(dialog, "searchKeyField", fieldLimit);
  name = NewField(dialog, "nameField", fieldLimit);
  address = NewField(dialog, "addressField", fieldLimit);
  notes = new QPlainTextEdit(dialog);
  notes->setObjectName("notesField");
  notes->setTabChangesFocus(true);
  keyLabel = NewLabel(dialog, "searchKeyLabel", "Search Key", key);
  nameLabel = NewLabel(dialog, "nameLabel", "Name:", name);
  addressLabel = NewLabel(dialog, "addressLabel", "Net Addr:", address);
  notesLabel = NewLabel(dialog, "notesLabel", "Notes:", notes);

  auto* left = new QVBoxLayout;
  left->addWidget(keyLabel);
  left->addWidget(key);
  left->addWidget(below, 1);
  auto* top = new QGridLayout;
  top->addWidget(nameLabel, 0, 0);
  top->addWidget(name, 0, 1);
  top->addWidget(addressLabel, 1, 0);
  top->addWidget(address, 1, 1);
  auto* bottom = new QVBoxLayout;
  bottom->addWidget(notesLabel);
  bottom->addWidget(notes, 1);

  groups[0] = NewGroup(dialog, left);
  groups[1] = NewGroup(dialog, top);
  groups[2] = NewGroup(dialog, bottom);
  layout->addWidget(groups[0], 0, 0, 2, 1);
  layout->addWidget(groups[1], 0, 1);
  layout->addWidget(groups[2], 1, 1);
  layout->setColumnStretch(1, 2);
  layout->setRowStretch(1, 1);
}

void AddressFields::PaintFrames(QPainter& painter) const {
  for (const QWidget* group : groups) {
    DrawFrame(painter, group->geometry().adjusted(1, 1, -1, -1), Qt::darkGray, Qt::white);
  }
}

std::string AddressFields::Bytes(const QLineEdit* field) { return Cp437Bytes(field->text()); }

QString AddressFields::Shown(const char* field, std::size_t size) {
  return Cp437Display(AddressFieldText(field, size));
}

}  // namespace tavro
