#include "reader/addressbook/windows/address_entry_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "reader/addressbook/windows/address_fields.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

// The saved fields hold their text and a zero byte.
constexpr int kFieldLimit = sizeof(AddressRecord::name);

constexpr const char* kInstruction =
    "Add or edit an address book record.\nPress Save to save the record, or Cancel to abort.";

}  // namespace

AddressEntryDialog::AddressEntryDialog(QWidget* owner, const AddressRecord& record,
                                       std::function<void()> showHelp)
    : QDialog(owner), showHelp_(std::move(showHelp)) {
  setObjectName("addressEntryDialog");
  setWindowTitle("Address Book");
  BuildControls();
  fields_.key->setText(AddressFields::Shown(record.searchKey, sizeof record.searchKey));
  fields_.name->setText(AddressFields::Shown(record.name, sizeof record.name));
  fields_.address->setText(AddressFields::Shown(record.address, sizeof record.address));
  fields_.notes->setPlainText(AddressFields::Shown(record.notes, sizeof record.notes));
  fields_.key->setFocus();
}

void AddressEntryDialog::BuildControls() {
  auto* instruction = new QPlainTextEdit(QString::fromLatin1(kInstruction), this);
  instruction->setObjectName("instructionText");
  instruction->setReadOnly(true);
  instruction->setEnabled(false);
  instruction->setFocusPolicy(Qt::NoFocus);

  auto* layout = new QGridLayout(this);
  fields_.Build(this, layout, instruction, kFieldLimit);
  layout->addLayout(MakeButtonRow(this, {{&save_, "saveButton", "~Save"},
                                         {&cancel_, "cancelButton", "~Cancel"},
                                         {&help_, "helpButton", "~Help"}}),
                    2, 0, 1, 2);
  save_->setDefault(true);
  connect(fields_.notes, &QPlainTextEdit::textChanged, this,
          &AddressEntryDialog::KeepNotesWithinLimit);
  connect(save_, &QPushButton::clicked, this, [this] {
    // Without a key or a name nothing is saved, and nothing is said.
    if (SavedRecord()) {
      accept();
    } else {
      reject();
    }
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] {
    if (showHelp_) showHelp_();
  });
}

std::optional<AddressRecord> AddressEntryDialog::SavedRecord() const {
  const std::string key = AddressFields::Bytes(fields_.key),
                    name = AddressFields::Bytes(fields_.name);
  if (key.empty() || name.empty()) return std::nullopt;
  return MakeAddressRecord(key, name, AddressFields::Bytes(fields_.address),
                           Cp437Bytes(fields_.notes->toPlainText()));
}

void AddressEntryDialog::KeepNotesWithinLimit() {
  const QString text = fields_.notes->toPlainText();
  const QString kept = Cp437Display(Cp437Bytes(text)).left(kAddressNotesLimit);
  if (kept == text) return;
  QTextCursor cursor = fields_.notes->textCursor();
  const int position = std::min<int>(cursor.position(), static_cast<int>(kept.size()));
  fields_.notes->setPlainText(kept);
  cursor = fields_.notes->textCursor();
  cursor.setPosition(position);
  fields_.notes->setTextCursor(cursor);
}

void AddressEntryDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  fields_.PaintFrames(painter);
}

}  // namespace tavro
