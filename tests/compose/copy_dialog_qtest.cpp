#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "reader/browse/bbs_entry.h"
#include "reader/compose/message_copy.h"
#include "reader/compose/taglines.h"
#include "reader/compose/windows/copy_dialog.h"
#include "reader/compose/windows/program_taglines.h"
#include "reader/platform/cp437.h"
#include "reader/platform/fault_injection.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr const char* kBbsDirectory = "TESTBBS";
// A box drawn in the code page's line characters, and a tagline.
constexpr const char* kBoxText =
    "\xC9\xCD\xCD\xBB\n\xBA\xB0\xB1\xBA  caf\x82\n\xC8\xCD\xCD\xBC\nSwiped tagline here\n"
    "And a line that is a good deal longer than any tagline may be.\n";

// The reader with one message, shown in a reading window.
struct Reader : StartedReader {
  std::unique_ptr<BbsEntry> bbs;
  QWidget owner;
  ReadingWindow* window = nullptr;

  explicit Reader(const std::string& text) {
    QDir().mkpath(kBbsDirectory);
    PacketBuilder packet;
    MessageSpec message;
    message.subject = "Boxes";
    message.number = "42";
    message.text = text;
    packet.Add(message);
    packet.WriteDirectory(kBbsDirectory);
    bbs = LoadBbsEntry(kBbsDirectory);
    window = qobject_cast<ReadingWindow*>(
        OpenReadingWindow(*Main(), ReadingWindowRequest{*bbs, 0, owner, nullptr}));
  }

  QPlainTextEdit* Text() const { return window->TextArea(); }
  // Marks the characters from `start` to `end` of the shown text.
  void Mark(int start, int end) const {
    QTextCursor cursor = Text()->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    Text()->setTextCursor(cursor);
  }
  // Presses "~Copy"; `answer` handles the dialog.
  void Copy(std::function<void(CopyDialog*)> answer) const {
    QTimer::singleShot(0, [answer] {
      auto* dialog = qobject_cast<CopyDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      answer(dialog);
    });
    window->Button(ReadingWindow::Command::Copy)->click();
  }
};

template <typename Control>
Control* In(CopyDialog* dialog, const char* name) {
  Control* control = Named<Control>(dialog, name);
  if (!control) qFatal("no control %s", name);
  return control;
}

// Answers the next file dialog with `path`.
void ChooseFile(const QString& path) {
  QTimer::singleShot(0, [path] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Select File for Copy"));
    chooser->selectFile(path);
    QMetaObject::invokeMethod(chooser, "accept");
  });
}

QString Utf8(const std::string& cp437) { return QString::fromStdString(Cp437ToUtf8(cp437)); }

}  // namespace

class CopyDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void ClipboardHoldsTheTextInUtf8();
  void MarkedAreaAndKludgeLines();
  void FileIsAppendedToOrReplacedNeverEmptied();
  void SwipedLineBecomesATagline();
};

void CopyDialogTest::ClipboardHoldsTheTextInUtf8() {
  Reader reader(kBoxText);
  QVERIFY(reader.window);
  QVERIFY(reader.window->Button(ReadingWindow::Command::Copy)->isEnabled());
  const QString text = Utf8(kBoxText);
  QCOMPARE(reader.Text()->toPlainText(), text);

  // Nothing marked: only the whole message is offered.
  reader.Copy([](CopyDialog* dialog) {
    QVERIFY(In<QRadioButton>(dialog, "messageButton")->isChecked());
    QVERIFY(!In<QRadioButton>(dialog, "markedAreaButton")->isEnabled());
    QVERIFY(!In<QPushButton>(dialog, "swipeButton")->isEnabled());
    QVERIFY(In<QRadioButton>(dialog, "clipboardButton")->isChecked());
    In<QPushButton>(dialog, "okButton")->click();
  });
  QCOMPARE(QGuiApplication::clipboard()->text(), text);
  QVERIFY(
      QGuiApplication::clipboard()->text().contains(QString::fromUtf8("\u2554\u2550\u2550\u2557")));

  // With the header, appended: the old text stays in front, and the
  // choices are kept for the window's next copy.
  reader.Copy([](CopyDialog* dialog) {
    In<QCheckBox>(dialog, "includeHeaderBox")->setChecked(true);
    In<QCheckBox>(dialog, "appendBox")->setChecked(true);
    In<QPushButton>(dialog, "okButton")->click();
  });
  const QString header =
      Utf8(CopyHeaderBlock(reader.window->State().control, reader.window->State().header));
  QVERIFY(header.startsWith("TESTBBS \nConf: 0/Main Board\nMsg:  42     "));
  QCOMPARE(QGuiApplication::clipboard()->text(), text + header + text);
  reader.Copy([](CopyDialog* dialog) {
    QVERIFY(In<QCheckBox>(dialog, "includeHeaderBox")->isChecked());
    QVERIFY(In<QCheckBox>(dialog, "appendBox")->isChecked());
    // Cancel keeps nothing of this opening.
    In<QCheckBox>(dialog, "appendBox")->setChecked(false);
    In<QPushButton>(dialog, "cancelButton")->click();
  });
  QCOMPARE(QGuiApplication::clipboard()->text(), text + header + text);
  QVERIFY(reader.window->State().copy.append);
}

void CopyDialogTest::MarkedAreaAndKludgeLines() {
  Reader reader("@MSGID: 1:234/5 0badf00d\nFirst line\nSecond line\n");
  QCOMPARE(reader.Text()->toPlainText(), QStringLiteral("First line\nSecond line\n"));
  reader.Mark(6, 16);  // "line\nSecon"
  reader.Copy([](CopyDialog* dialog) {
    QVERIFY(In<QRadioButton>(dialog, "markedAreaButton")->isChecked());
    QVERIFY(In<QPushButton>(dialog, "swipeButton")->isEnabled());
    In<QPushButton>(dialog, "okButton")->click();
  });
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line\nSecon"));

  // The whole message may take the hidden kludge lines along.
  reader.Copy([](CopyDialog* dialog) {
    auto* kludges = In<QCheckBox>(dialog, "includeKludgesBox");
    QVERIFY(kludges->isVisibleTo(dialog));
    QVERIFY(!kludges->isEnabled());  // not for a marked area
    In<QRadioButton>(dialog, "messageButton")->setChecked(true);
    QVERIFY(kludges->isEnabled());
    kludges->setChecked(true);
    In<QPushButton>(dialog, "okButton")->click();
  });
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral("@MSGID: 1:234/5 0badf00d\nFirst line\nSecond line\n"));
}

void CopyDialogTest::FileIsAppendedToOrReplacedNeverEmptied() {
  Reader reader(kBoxText);
  const QString path = reader.home.Path() + "/copy.txt";
  const std::string text = Cp437ToUtf8(kBoxText);
  QVERIFY(WriteFileBytes(path.toStdString(), "kept line\n"));
  const auto copyToFile = [&](bool append) {
    reader.Copy([&](CopyDialog* dialog) {
      In<QRadioButton>(dialog, "fileButton")->setChecked(true);
      In<QCheckBox>(dialog, "appendBox")->setChecked(append);
      ChooseFile(path);
      In<QPushButton>(dialog, "okButton")->click();
      // A failed write leaves the dialog open.
      if (dialog->isVisible()) In<QPushButton>(dialog, "cancelButton")->click();
    });
  };
  copyToFile(true);
  QCOMPARE(ReadFileBytes(path.toStdString()), "kept line\n" + text);

  // A replacement is confirmed first; one that cannot be written leaves
  // the file whole, says so, and lets the user give up.
  const QString confirm = "copy.txt already exists.\nDo you want to replace it?";
  reader.boxes.AnswerInTurn({QMessageBox::Yes, QMessageBox::Cancel});
  ArmFault({SystemCall::Write, 1, ENOSPC, true});
  copyToFile(false);
  DisarmFault();
  QCOMPARE(reader.boxes.texts, (QStringList{confirm, "Cannot open file! Please re-enter the name."}));
  QCOMPARE(ReadFileBytes(path.toStdString()), "kept line\n" + text);

  reader.boxes.AnswerInTurn({QMessageBox::Yes});
  copyToFile(false);
  QCOMPARE(ReadFileBytes(path.toStdString()), text);
  QCOMPARE(reader.boxes.texts.size(), 3);
}

void CopyDialogTest::SwipedLineBecomesATagline() {
  Reader reader(kBoxText);
  const QString shown = reader.Text()->toPlainText();
  const int start = static_cast<int>(shown.indexOf("Swiped"));
  reader.Mark(start, start + static_cast<int>(QString("Swiped tagline here").size()));
  reader.Copy([](CopyDialog* dialog) { In<QPushButton>(dialog, "swipeButton")->click(); });
  const std::string file = ReadFileBytes((reader.home.Path() + "/TagLines.txt").toStdString());
  QCOMPARE(file.substr(file.size() - 20), std::string("\nSwiped tagline here"));
  const TaglineChoice choice = ProgramTaglines().WaitTaglines();
  QCOMPARE(choice.taglines->back(), std::string("Swiped tagline here"));

  // A marked area longer than a tagline may be (the wrap column less 2)
  // cannot be swiped.
  QVERIFY(static_cast<std::size_t>(shown.size()) > TaglineLimit(Options()));
  reader.Mark(0, static_cast<int>(shown.size()));
  reader.Copy([](CopyDialog* dialog) {
    QVERIFY(!In<QPushButton>(dialog, "swipeButton")->isEnabled());
    In<QPushButton>(dialog, "cancelButton")->click();
  });
}

}  // namespace tavro

QTEST_MAIN(tavro::CopyDialogTest)
#include "copy_dialog_qtest.moc"
