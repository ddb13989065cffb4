#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "reader/addressbook/address_book_file.h"
#include "reader/addressbook/windows/address_book_dialog.h"
#include "reader/addressbook/windows/address_drag.h"
#include "reader/addressbook/windows/address_entry_dialog.h"
#include "reader/app/window_wiring.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_list.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

struct Entry {
  QString key, name, address, notes;
};

// Answers the next entry dialog: fills in `entry` (null fields left as they
// are) and saves, or cancels.
void AnswerEntryDialog(const Entry& entry, bool save = true) {
  QTimer::singleShot(0, [entry, save] {
    auto* dialog = qobject_cast<AddressEntryDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    if (!entry.key.isNull()) Named<QLineEdit>(dialog, "searchKeyField")->setText(entry.key);
    if (!entry.name.isNull()) Named<QLineEdit>(dialog, "nameField")->setText(entry.name);
    if (!entry.address.isNull()) Named<QLineEdit>(dialog, "addressField")->setText(entry.address);
    if (!entry.notes.isNull()) {
      Named<QPlainTextEdit>(dialog, "notesField")->setPlainText(entry.notes);
    }
    NamedButton(dialog, save ? "saveButton" : "cancelButton")->click();
  });
}

QStringList Keys(const AddressBookDialog& dialog) {
  QStringList keys;
  for (int row = 0; row < dialog.KeyList()->count(); ++row) {
    keys << dialog.KeyList()->item(row)->text();
  }
  return keys;
}

QString Shown(const AddressBookDialog& dialog, const char* field) {
  return Named<QLineEdit>(&dialog, field)->text();
}

QString Selected(const AddressBookDialog& dialog) {
  const QListWidgetItem* item = dialog.KeyList()->currentItem();
  return item ? item->text() : QString();
}

// The search key of the record at `number` in the file's bytes.
std::string KeyAt(const std::string& bytes, std::size_t number) {
  return AddressFieldText(bytes.data() + number * kAddressRecordSize, 25);
}

// Catches the drags the dialogs start.
struct DragCatcher {
  std::optional<AddressDrag> drag;
  int drags = 0;
  DragCatcher() {
    AddressBookDialog::SetDragHook([this](QDrag& started) {
      ++drags;
      drag = DecodeAddressDrag(*started.mimeData());
      QVERIFY(started.mimeData()->hasFormat(kAddressDragMimeType));
    });
  }
  ~DragCatcher() { AddressBookDialog::SetDragHook(nullptr); }
};

// A right-button drag over `widget`, as the mouse makes it.
void RightDrag(QWidget* widget) {
  const QPoint at = widget->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  const QPoint to = at + QPoint(QApplication::startDragDistance() + 2, 0);
  QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

}  // namespace

class AddressBookDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void AddSearchChangeDeleteAndReopen();
  void EntriesWithoutKeyOrNameAreNotSaved();
  void AnotherReadersChangeIsReadNotOverwritten();
  void DragsCarryTheFieldsOfTheirPart();
  void MainMenuOpensOneAddressBook();
};

void AddressBookDialogTest::AddSearchChangeDeleteAndReopen() {
  TempDir home;
  const std::string path = home.File("AddrBook.TVR");
  QVERIFY(home.Write("AddrBook.TVR", ""));
  auto dialog = std::make_unique<AddressBookDialog>(path, AddressBookDialog::Hooks{});
  dialog->show();

  // The empty book.
  QCOMPARE(Shown(*dialog, "nameField"), QStringLiteral(" ** Empty **"));
  for (const char* name : {"searchKeyField", "nameField", "addressField"}) {
    QVERIFY(!Named<QLineEdit>(dialog.get(), name)->isEnabled());
  }
  QVERIFY(!NamedButton(dialog.get(), "editButton")->isEnabled());
  QVERIFY(!NamedButton(dialog.get(), "deleteButton")->isEnabled());

  // Three additions, the keys sorted ignoring case, each new one shown.
  // "\u00e9" has a CP437 byte; "\u20ac" has none and is kept as "?".
  for (const Entry& entry :
       {Entry{"bob", "Bob Ros\u00e9", "1:234/5", "line one\nline two"},
        Entry{"Alice", "Alice", "2:50/7", ""}, Entry{"carl", "Carl \u20ac", "", ""}}) {
    AnswerEntryDialog(entry);
    NamedButton(dialog.get(), "newButton")->click();
    QCOMPARE(Selected(*dialog), entry.key);
  }
  QCOMPARE(Keys(*dialog), (QStringList{"Alice", "bob", "carl"}));
  QCOMPARE(Shown(*dialog, "nameField"), QStringLiteral("Carl ?"));
  QVERIFY(NamedButton(dialog.get(), "editButton")->isEnabled());
  std::string bytes = ReadFileBytes(path);
  QCOMPARE(bytes.size(), 3 * kAddressRecordSize);
  QCOMPARE(KeyAt(bytes, 0), std::string("bob"));
  QCOMPARE(AddressFieldText(bytes.data() + 25, 25), std::string("Bob Ros\x82"));
  QCOMPARE(AddressFieldText(bytes.data() + 75, 948), std::string("line one\nline two"));

  // Incremental search: each prefix, in any case, selects the first key it
  // begins; a text that matches none keeps the selection; empty, the first.
  auto* search = Named<QLineEdit>(dialog.get(), "searchKeyField");
  const struct {
    const char* typed;
    const char* selected;
  } searches[] = {{"B", "bob"}, {"c", "carl"}, {"cX", "carl"}, {"aL", "Alice"}, {"", "Alice"}};
  for (const auto& step : searches) {
    search->clear();
    QTest::keyClicks(search, step.typed);
    QCOMPARE(Selected(*dialog), QString::fromLatin1(step.selected));
  }
  search->clear();
  QTest::keyClicks(search, "bo");
  QCOMPARE(Shown(*dialog, "nameField"), QString("Bob Ros\u00e9"));
  QCOMPARE(Shown(*dialog, "addressField"), QStringLiteral("1:234/5"));
  QCOMPARE(Named<QPlainTextEdit>(dialog.get(), "notesField")->toPlainText(),
           QStringLiteral("line one\nline two"));

  // Change: a new key moves the entry to its sorted place, in its record.
  AnswerEntryDialog({"Robert", QString(), "1:234/6", QString()});
  NamedButton(dialog.get(), "editButton")->click();
  QCOMPARE(Keys(*dialog), (QStringList{"Alice", "carl", "Robert"}));
  QCOMPARE(Selected(*dialog), QStringLiteral("Robert"));
  QCOMPARE(Shown(*dialog, "addressField"), QStringLiteral("1:234/6"));
  QCOMPARE(KeyAt(ReadFileBytes(path), 0), std::string("Robert"));
  // Cancelled, nothing changes.
  AnswerEntryDialog({"Bobby", QString(), QString(), QString()}, false);
  NamedButton(dialog.get(), "editButton")->click();
  QCOMPARE(KeyAt(ReadFileBytes(path), 0), std::string("Robert"));

  // Delete, without asking: the first entry is shown next, and the next
  // addition takes the deleted record among the first N.
  dialog->KeyList()->setCurrentRow(0);
  QCOMPARE(Selected(*dialog), QStringLiteral("Alice"));
  NamedButton(dialog.get(), "deleteButton")->click();
  QCOMPARE(Keys(*dialog), (QStringList{"carl", "Robert"}));
  QCOMPARE(Selected(*dialog), QStringLiteral("carl"));
  QCOMPARE(ReadFileBytes(path)[kAddressRecordSize], char(kDeletedAddressMark));
  AnswerEntryDialog({"dave", "Dave", "", ""});
  NamedButton(dialog.get(), "newButton")->click();
  bytes = ReadFileBytes(path);
  QCOMPARE(bytes.size(), 3 * kAddressRecordSize);
  QCOMPARE(KeyAt(bytes, 1), std::string("dave"));

  // Reopened, the book is what the file holds.
  dialog = std::make_unique<AddressBookDialog>(path, AddressBookDialog::Hooks{});
  QCOMPARE(Keys(*dialog), (QStringList{"carl", "dave", "Robert"}));
  QCOMPARE(Selected(*dialog), QStringLiteral("carl"));

  // Deleting every entry leaves the empty book.
  for (int i = 0; i < 3; ++i) NamedButton(dialog.get(), "deleteButton")->click();
  QVERIFY(Keys(*dialog).isEmpty());
  QCOMPARE(Shown(*dialog, "nameField"), QStringLiteral(" ** Empty **"));
  QVERIFY(!NamedButton(dialog.get(), "deleteButton")->isEnabled());
}

void AddressBookDialogTest::EntriesWithoutKeyOrNameAreNotSaved() {
  TempDir home;
  const std::string path = home.File("AddrBook.TVR");
  QVERIFY(home.Write("AddrBook.TVR", ""));
  AddressBookDialog dialog(path, {});
  for (const Entry& entry : {Entry{"", "Name", "", ""}, Entry{"key", "", "1:1/1", ""}}) {
    AnswerEntryDialog(entry);
    NamedButton(&dialog, "newButton")->click();
  }
  AnswerEntryDialog({"key", "Name", "", ""}, false);
  NamedButton(&dialog, "newButton")->click();
  QVERIFY(Keys(dialog).isEmpty());
  QCOMPARE(ReadFileBytes(path), std::string());
  QVERIFY(!NamedButton(&dialog, "editButton")->isEnabled());

  // A file that cannot be opened is the empty book; saving into it fails
  // and says so.
  MessageBoxDriver boxes;
  AddressBookDialog missing(home.File("missing/AddrBook.TVR"), {});
  QCOMPARE(Shown(missing, "nameField"), QStringLiteral(" ** Empty **"));
  AnswerEntryDialog({"key", "Name", "", ""});
  NamedButton(&missing, "newButton")->click();
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY(Keys(missing).isEmpty());
}

// Two dialogs on one file, as two running readers have it: an entry the
// other deleted is not written back, the user is told, and the book shows
// the file as it is.
void AddressBookDialogTest::AnotherReadersChangeIsReadNotOverwritten() {
  TempDir home;
  const std::string path = home.File("AddrBook.TVR");
  QVERIFY(home.Write("AddrBook.TVR", ""));
  AddressBookDialog first(path, {}), second(path, {});
  AnswerEntryDialog({"ann", "Ann", "", ""});
  NamedButton(&first, "newButton")->click();
  AnswerEntryDialog({"bea", "Bea", "", ""});
  NamedButton(&second, "newButton")->click();
  // The second read the file again before it wrote: both entries are there.
  QCOMPARE(Keys(second), (QStringList{"ann", "bea"}));
  const std::string bytes = ReadFileBytes(path);
  QCOMPARE(KeyAt(bytes, 0) + KeyAt(bytes, 1), std::string("annbea"));

  // The first still shows "ann", which the second deletes.
  QCOMPARE(Selected(first), QStringLiteral("ann"));
  second.KeyList()->setCurrentRow(0);
  NamedButton(&second, "deleteButton")->click();
  MessageBoxDriver boxes;
  AnswerEntryDialog({"anne", QString(), QString(), QString()});
  NamedButton(&first, "editButton")->click();
  QCOMPARE(boxes.texts.size(), 1);
  QCOMPARE(Keys(first), (QStringList{"bea"}));
  QCOMPARE(ReadFileBytes(path)[0], char(kDeletedAddressMark));
}

void AddressBookDialogTest::DragsCarryTheFieldsOfTheirPart() {
  TempDir home;
  const std::string path = home.File("AddrBook.TVR");
  QVERIFY(home.Write("AddrBook.TVR", ""));
  AddressBookDialog dialog(path, {});
  dialog.show();
  DragCatcher catcher;
  RightDrag(Named<QLineEdit>(&dialog, "nameField"));
  QCOMPARE(catcher.drags, 0);  // the empty book gives nothing

  AnswerEntryDialog({"joe", "Joe Sysop", "1:234/56", "notes"});
  NamedButton(&dialog, "newButton")->click();
  const struct {
    QWidget* over;
    AddressDragPart part;
    const char* name;
    const char* address;
  } drags[] = {
      {Named<QLineEdit>(&dialog, "nameField"), AddressDragPart::NameOnly, "Joe Sysop", ""},
      {Named<QLabel>(&dialog, "nameLabel"), AddressDragPart::NameOnly, "Joe Sysop", ""},
      {Named<QLineEdit>(&dialog, "addressField"), AddressDragPart::AddressOnly, "", "1:234/56"},
      {Named<QLabel>(&dialog, "addressLabel"), AddressDragPart::AddressOnly, "", "1:234/56"},
      {Named<QPlainTextEdit>(&dialog, "notesField")->viewport(), AddressDragPart::Whole,
       "Joe Sysop", "1:234/56"},
      {Named<QLineEdit>(&dialog, "searchKeyField"), AddressDragPart::Whole, "Joe Sysop",
       "1:234/56"},
      {&dialog, AddressDragPart::Whole, "Joe Sysop", "1:234/56"},
  };
  for (const auto& expected : drags) {
    catcher.drag.reset();
    RightDrag(expected.over);
    QVERIFY2(catcher.drag.has_value(), qPrintable(expected.over->objectName()));
    QCOMPARE(int(catcher.drag->part), int(expected.part));
    QCOMPARE(catcher.drag->name, QString::fromLatin1(expected.name));
    QCOMPARE(catcher.drag->address, QString::fromLatin1(expected.address));
  }
  QCOMPARE(catcher.drags, int(std::size(drags)));
  // The left button drags nothing.
  QTest::mousePress(Named<QLineEdit>(&dialog, "nameField"), Qt::LeftButton);
  QTest::mouseMove(Named<QLineEdit>(&dialog, "nameField"), QPoint(40, 5));
  QCOMPARE(catcher.drags, int(std::size(drags)));
}

void AddressBookDialogTest::MainMenuOpensOneAddressBook() {
  StartedReader reader(QMessageBox::Ok, WireReaderWindows);
  MainWindow* main = reader.Main();
  QVERIFY(main->CommandAction(MainCommand::AddressBook)->isEnabled());
  main->RunCommand(MainCommand::AddressBook);
  auto* dialog = qobject_cast<AddressBookDialog*>(main->Dialog(OwnedDialog::AddressBook));
  QVERIFY(dialog);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Address Book"));
  QVERIFY(WindowList::Instance()->List()->findItems("Address Book", Qt::MatchExactly).size() == 1);
  // The book start-up checked or created, in the home.
  AnswerEntryDialog({"home", "Home", "", ""});
  NamedButton(dialog, "newButton")->click();
  QCOMPARE(KeyAt(ReadFileBytes((reader.home.Path() + "/AddrBook.TVR").toStdString()), 0),
           std::string("home"));

  // A second command brings the open one forward.
  main->RunCommand(MainCommand::AddressBook);
  QCOMPARE(main->Dialog(OwnedDialog::AddressBook), dialog);
  int books = 0;
  for (QMdiSubWindow* frame : main->Workspace()->subWindowList()) {
    books += qobject_cast<AddressBookDialog*>(frame->widget()) != nullptr;
  }
  QCOMPARE(books, 1);

  // Minimized, the command brings it back.
  auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(dialog));
  frame->showMinimized();
  main->RunCommand(MainCommand::AddressBook);
  QVERIFY(!frame->isMinimized());
  QVERIFY(dialog->isVisible());
  QCOMPARE(main->Workspace()->activeSubWindow(), frame);

  // Close: it leaves the window list and the main window forgets it.
  NamedButton(dialog, "closeButton")->click();
  QTRY_VERIFY(!main->Dialog(OwnedDialog::AddressBook));
  QVERIFY(WindowList::Instance()->List()->findItems("Address Book", Qt::MatchExactly).isEmpty());
}

}  // namespace tavro

QTEST_MAIN(tavro::AddressBookDialogTest)
#include "address_book_dialog_qtest.moc"
