#include "reader/addressbook/windows/address_book_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "reader/addressbook/windows/address_entry_dialog.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/list_items.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

// The longest search text, and the limit of the fields it shows.
constexpr int kFieldLimit = sizeof(AddressRecord::searchKey);
constexpr const char* kEmptyName = " ** Empty **";

AddressBookDialog::DragHook& DragHookSlot() {
  static AddressBookDialog::DragHook hook;
  return hook;
}

// The drag image: the dragged text, as the desktop shows what is carried.
QPixmap DragImage(const QWidget* source, const QString& text) {
  const QFontMetrics metrics(source->font());
  QPixmap image(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
  image.fill(source->palette().color(QPalette::ToolTipBase));
  QPainter painter(&image);
  painter.setPen(source->palette().color(QPalette::ToolTipText));
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

}  // namespace

void AddressBookDialog::SetDragHook(DragHook hook) { DragHookSlot() = std::move(hook); }

AddressBookDialog::AddressBookDialog(const std::string& path, Hooks hooks, QWidget* parent)
    : QWidget(parent), store_(path), hooks_(std::move(hooks)) {
  setObjectName("addressBookDialog");
  setWindowTitle("Address Book");
  BuildControls();
  FillList(std::nullopt);
  FollowListLook(list_);
}

void AddressBookDialog::BuildControls() {
  list_ = new QListWidget(this);
  list_->setObjectName("keyList");
  list_->setAccessibleName(QStringLiteral("Address book entries"));
  auto* layout = new QGridLayout(this);
  fields_.Build(this, layout, list_, kFieldLimit);
  for (QLineEdit* field : {fields_.name, fields_.address}) field->setReadOnly(true);
  fields_.notes->setReadOnly(true);
  layout->addLayout(MakeButtonRow(this, {{&close_, "closeButton", "~Close"},
                                         {&new_, "newButton", "~New"},
                                         {&edit_, "editButton", "~Edit"},
                                         {&delete_, "deleteButton", "~Delete"},
                                         {&help_, "helpButton", "~Help"}}),
                    2, 0, 1, 2);
  ApplyListColors(list_);
  ApplyListFont(list_);

  // The right button drags here; it opens no menus.
  for (QWidget* source :
       {static_cast<QWidget*>(fields_.keyLabel), static_cast<QWidget*>(fields_.key),
        static_cast<QWidget*>(fields_.nameLabel), static_cast<QWidget*>(fields_.name),
        static_cast<QWidget*>(fields_.addressLabel), static_cast<QWidget*>(fields_.address),
        static_cast<QWidget*>(fields_.notesLabel), fields_.notes->viewport(), fields_.groups[0],
        fields_.groups[1], fields_.groups[2]}) {
    source->setContextMenuPolicy(Qt::PreventContextMenu);
    source->installEventFilter(this);
  }
  fields_.notes->setContextMenuPolicy(Qt::PreventContextMenu);

  connect(list_, &QListWidget::currentRowChanged, this, &AddressBookDialog::ShowRow);
  connect(fields_.key, &QLineEdit::textChanged, this, &AddressBookDialog::Search);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(new_, &QPushButton::clicked, this, &AddressBookDialog::NewEntry);
  connect(edit_, &QPushButton::clicked, this, &AddressBookDialog::EditEntry);
  connect(delete_, &QPushButton::clicked, this, &AddressBookDialog::DeleteEntry);
  connect(help_, &QPushButton::clicked, this, [this] {
    if (hooks_.showHelp) hooks_.showHelp();
  });
}

void AddressBookDialog::FillList(std::optional<std::uint64_t> select) {
  {
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const AddressEntry& entry : store_.Entries()) {
      InsertItemSorted(list_, AddressFields::Shown(entry.searchKey.data(), entry.searchKey.size()),
                       QVariant::fromValue<qulonglong>(entry.offset));
    }
  }
  currentRow_ = -1;
  current_.reset();
  if (list_->count() == 0) {
    ShowEmpty();
    return;
  }
  int row = 0;
  for (int r = 0; select && r < list_->count(); ++r) {
    if (ItemHandle(list_, r).toULongLong() == *select) row = r;
  }
  EnableRecordControls(true);
  list_->setCurrentRow(row);
  ShowRow(row);
}

void AddressBookDialog::ShowRow(int row) {
  if (row < 0 || row == currentRow_) return;
  const std::uint64_t offset = ItemHandle(list_, row).toULongLong();
  const auto record = store_.ReadRecord(offset);
  if (!record) return;
  currentRow_ = row;
  currentOffset_ = offset;
  current_ = *record;
  fields_.name->setText(AddressFields::Shown(record->name, sizeof record->name));
  fields_.address->setText(AddressFields::Shown(record->address, sizeof record->address));
  // Setting the text anew also empties the editor's undo history.
  fields_.notes->setPlainText(AddressFields::Shown(record->notes, sizeof record->notes));
}

void AddressBookDialog::ShowEmpty() {
  fields_.name->setText(kEmptyName);
  fields_.address->clear();
  fields_.notes->clear();
  EnableRecordControls(false);
}

void AddressBookDialog::EnableRecordControls(bool enable) {
  for (QWidget* control :
       {static_cast<QWidget*>(fields_.key), static_cast<QWidget*>(fields_.name),
        static_cast<QWidget*>(fields_.address), static_cast<QWidget*>(fields_.notes),
        static_cast<QWidget*>(edit_), static_cast<QWidget*>(delete_)}) {
    control->setEnabled(enable);
  }
}

void AddressBookDialog::Search(const QString& text) {
  if (list_->count() == 0) return;
  if (text.isEmpty()) {
    list_->setCurrentRow(0);
    return;
  }
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->text().startsWith(text, Qt::CaseInsensitive)) {
      list_->setCurrentRow(row);
      return;
    }
  }
}

std::optional<AddressRecord> AddressBookDialog::RunEntryDialog(const AddressRecord& start) {
  // The entry dialog takes the address book's place while it is open.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
  const QPoint at = frame->mapToGlobal(QPoint(0, 0));
  AddressEntryDialog entry(this, start, hooks_.showHelp);
  entry.move(at);
  frame->hide();
  const bool saved = entry.exec() == QDialog::Accepted;
  frame->show();
  if (!saved) return std::nullopt;
  return entry.SavedRecord();
}

void AddressBookDialog::NewEntry() {
  AddressRecord empty;
  std::memset(&empty, 0, sizeof empty);
  const auto record = RunEntryDialog(empty);
  if (!record) return;
  const AddressAddition addition = store_.Add(*record);
  ReportWrite(addition.result);
  FillList(addition.result == AddressWrite::Written ? std::optional(addition.offset)
                                                    : std::optional(currentOffset_));
}

void AddressBookDialog::EditEntry() {
  if (!current_) return;
  const AddressRecord shown = *current_;
  const std::uint64_t offset = currentOffset_;
  const auto record = RunEntryDialog(shown);
  if (!record || std::memcmp(&*record, &shown, sizeof shown) == 0) return;
  ReportWrite(store_.Change(offset, shown, *record));
  FillList(offset);
}

void AddressBookDialog::DeleteEntry() {
  if (!current_) return;
  const AddressWrite result = store_.Delete(currentOffset_, *current_);
  ReportWrite(result);
  FillList(result == AddressWrite::Written ? std::nullopt : std::optional(currentOffset_));
}

void AddressBookDialog::ReportWrite(AddressWrite result) {
  if (result == AddressWrite::Written) return;
  const char* text = result == AddressWrite::Stale
                         ? "This entry has been changed meanwhile by another tavro. The address "
                           "book has been read again: please try once more."
                         : "The address book file could not be written. Nothing was changed.";
  ShowMessageBox(this, result == AddressWrite::Stale ? Alarm::Note : Alarm::Error,
                 result == AddressWrite::Stale ? QMessageBox::Information : QMessageBox::Critical,
                 windowTitle(), QString::fromLatin1(text));
}

AddressDragPart AddressBookDialog::DragPartOver(const QObject* widget) const {
  if (widget == fields_.nameLabel || widget == fields_.name) return AddressDragPart::NameOnly;
  if (widget == fields_.addressLabel || widget == fields_.address) {
    return AddressDragPart::AddressOnly;
  }
  return AddressDragPart::Whole;
}

bool AddressBookDialog::TrackDrag(QObject* over, QMouseEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton) {
    dragStart_ = event->globalPosition().toPoint();
    dragOver_ = over;
    return true;
  }
  if (event->type() == QEvent::MouseMove && (event->buttons() & Qt::RightButton) && dragOver_ &&
      (event->globalPosition().toPoint() - dragStart_).manhattanLength() >=
          QApplication::startDragDistance()) {
    const AddressDragPart part = DragPartOver(dragOver_);
    dragOver_ = nullptr;
    StartDrag(part);
    return true;
  }
  return false;
}

void AddressBookDialog::StartDrag(AddressDragPart part) {
  if (!current_) return;  // the empty book has nothing to give
  const AddressDrag carried =
      MakeAddressDrag(part, AddressFields::Shown(current_->name, sizeof current_->name),
                      AddressFields::Shown(current_->address, sizeof current_->address));
  QMimeData* data = EncodeAddressDrag(carried);
  auto* drag = new QDrag(this);
  drag->setPixmap(DragImage(this, data->text()));
  drag->setMimeData(data);
  if (const DragHook& hook = DragHookSlot()) {
    hook(*drag);
    drag->deleteLater();
    return;
  }
  drag->exec(Qt::CopyAction);
}

bool AddressBookDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The notes report their mouse through their viewport.
    QObject* over = watched == fields_.notes->viewport() ? fields_.notes : watched;
    if (TrackDrag(over, mouse)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void AddressBookDialog::mousePressEvent(QMouseEvent* event) {
  if (!TrackDrag(this, event)) QWidget::mousePressEvent(event);
}

void AddressBookDialog::mouseMoveEvent(QMouseEvent* event) {
  if (!TrackDrag(this, event)) QWidget::mouseMoveEvent(event);
}

void AddressBookDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AddressBookDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  closed_ = true;
  if (hooks_.closed) hooks_.closed(*this);
}

void AddressBookDialog::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  fields_.PaintFrames(painter);
}

std::vector<AddressDrag> AddressBookChoices(const std::string& path) {
  std::vector<AddressDrag> choices;
  const AddressBookStore store(path);
  for (const AddressEntry& entry : store.Entries()) {
    const std::optional<AddressRecord> record = store.ReadRecord(entry.offset);
    if (!record) continue;
    const QString name = AddressFields::Shown(record->name, sizeof record->name);
    if (name.trimmed().isEmpty()) continue;
    choices.push_back(
        MakeAddressDrag(AddressDragPart::Whole, name,
                        AddressFields::Shown(record->address, sizeof record->address)));
  }
  std::stable_sort(choices.begin(), choices.end(), [](const AddressDrag& a, const AddressDrag& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  return choices;
}

}  // namespace tavro
