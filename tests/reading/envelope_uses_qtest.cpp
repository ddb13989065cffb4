// The envelope in the running reader on the offscreen platform: the
// conference a new message proposes wherever it is started, what the
// envelope after an editor stores, and the replies view's commands on
// stored replies, with what the reply file and the other windows hold
// afterwards.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cstring>
#include <memory>

#include "reader/addressbook/address_book_file.h"
#include "reader/addressbook/address_book_store.h"
#include "reader/addressbook/windows/address_book_dialog.h"
#include "reader/app/window_wiring.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/files/reply_file.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/settings/program_options.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/windows/main_window.h"
#include "tests/support/envelope_driver.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/reply_file_walk.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

using testsupport::EnvelopeDriver;
using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using Command = ReadingWindow::Command;
using Field = ReadingWindow::HeaderField;

constexpr const char* kBbsId = "TESTBBS";
constexpr int kEditorWait = 30000;
// The writer of a QWKE BBS's messages: longer than a header's field.
constexpr const char* kLongSender = "Bartholomew Fitzgerald-Smythe III";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string NameField(const MessageHeader& h, std::size_t offset) {
  return Trimmed(HeaderField(h, offset, header::kNameWidth));
}

// The reader started on a home whose BBS has a message in each of the
// conferences 0, 7 and 12 and the stored replies "Reply 1" to "Reply
// <count>" to Joe Smith; its conference list is open, and the editor is a
// script that writes "Edited text" into its file. A QWKE BBS's replies may
// have a long subject, which their texts start with.
class ReaderHome {
 public:
  explicit ReaderHome(int count, bool qwke = false, const std::string& longSubject = {}) {
    directory_ = home_.Path().toStdString() + "/" + kBbsId;
    QDir().mkpath(QString::fromStdString(directory_));
    PacketBuilder packet;
    packet.Control().conferences = {{0, "Main Board"}, {7, "Seven"}, {12, "Twelve"}};
    for (const std::uint16_t conference : {0, 7, 12}) {
      MessageSpec message;
      message.conference = conference;
      message.from = qwke ? std::string(kLongSender, 25) : "JOE SMITH";
      message.subject = "Hello in " + std::to_string(conference);
      message.text = qwke ? "From: " + std::string(kLongSender) + "\n\nHello\n" : "Hello\n";
      packet.Add(message);
    }
    if (qwke) packet.AddFile("Toreader.Ext", "");
    packet.WriteDirectory(directory_);
    for (int i = 1; i <= count; ++i) {
      MessageSpec reply;
      reply.to = "Joe Smith";
      reply.from = "TEST USER";
      reply.subject =
          longSubject.empty() ? "Reply " + std::to_string(i) : longSubject.substr(0, 25);
      reply.number = "0";  // a reply's number field holds its conference
      reply.status = '*';
      MessageHeader header = PacketBuilder::MakeHeader(reply, 1, "0");
      const std::string lines = longSubject.empty() ? "" : "Subject: " + longSubject + "\n\n";
      AppendReply(directory_, header, lines + "Text of reply " + std::to_string(i) + "\n", kBbsId);
      stored_.push_back(header);  // with the block count the reply file gave it
    }
    const std::string editor = temp_.File("editor");
    temp_.Write("editor", "#!/bin/sh\nprintf 'Edited text\\n' > \"$1\"\n");
    chmod(editor.c_str(), 0755);
    session_ = StartReader({}, [editor](MainWindow& main) {
      WireReaderWindows(main);
      Options().editorPath = editor;
      Options().editorSessionType = EditorSessionType::Direct;
    });
    auto* bbs = qobject_cast<BbsList*>(session_->mainWindow->BbsListWindow());
    bbs->Container()->setCurrentIndex(bbs->Model()->index(0, 0));
    NamedButton(bbs, "openButton")->click();
    conferences_ = BbsWindows::Instance().ConferenceListOf(*bbs->Model()->Entry(0));
  }

  MessageBoxDriver& Boxes() { return boxes_; }
  EnvelopeDriver& Envelopes() { return envelopes_; }
  const std::string& Directory() const { return directory_; }
  // The text of a file in the temporary directory the editor sessions use;
  // empty when there is no such file.
  std::string TemporaryFileText(const char* name) const {
    return testsupport::ReadFileBytes(temp_.File(name));
  }
  ConferenceList* Conferences() const { return conferences_; }
  // The header of the i-th reply (from 0) as it was stored at the start.
  const MessageHeader& StoredHeader(std::size_t i) const { return stored_[i]; }

  void Select(ConferenceSelector selector) {
    ConferenceListModel* model = conferences_->Model();
    conferences_->Container()->setCurrentIndex(
        model->index(model->PositionOfSelector(selector), 0));
  }
  ReadingWindow* View(ConferenceSelector selector) {
    Select(selector);
    NamedButton(conferences_, "viewButton")->click();
    ConferenceListModel* model = conferences_->Model();
    return qobject_cast<ReadingWindow*>(model->Reader(model->PositionOfSelector(selector)));
  }
  // What the conference list's Replies row counts.
  std::uint32_t RepliesTotal() const {
    ConferenceListModel* model = conferences_->Model();
    return model->Row(model->PositionOfSelector(kRepliesSelector))->total;
  }
  // The replies of the reply file, by a walk of its bytes that checks
  // Replies.NDX too; a broken file fails the test.
  std::vector<testsupport::WalkedReply> Stored() const {
    testsupport::ReplyFileWalk walk = testsupport::WalkReplyFile(
        testsupport::ReadFileBytes(directory_ + "/" + ReplyFileName(kBbsId)),
        testsupport::ReadFileBytes(directory_ + "/Replies.NDX"), kBbsId);
    if (!walk.error.empty()) qWarning("%s", walk.error.c_str());
    return walk.error.empty() ? std::move(walk.replies) : std::vector<testsupport::WalkedReply>{};
  }
  QStringList StoredSubjects() const {
    QStringList subjects;
    for (const testsupport::WalkedReply& reply : Stored()) {
      subjects << QString::fromStdString(NameField(reply.header, header::kSubject));
    }
    return subjects;
  }

 private:
  TestHome home_;
  MessageBoxDriver boxes_{QMessageBox::Yes};
  EnvelopeDriver envelopes_;
  testsupport::TempDir temp_;
  testsupport::ScopedEnv tempVariable_{"TEMP", temp_.Path()};
  std::string directory_;
  std::vector<MessageHeader> stored_;
  std::unique_ptr<ReaderSession> session_;
  ConferenceList* conferences_ = nullptr;
};

QString Text(ReadingWindow* window, Field field) { return window->Field(field)->text(); }

template <typename Widget>
Widget* Control(const EnvelopeDialog& envelope, const char* name) {
  return EnvelopeDriver::Control<Widget>(envelope, name);
}

// Re-addressed in the envelope, then OK.
EnvelopeDriver::Answer Readdress(const QString& recipient, const QString& subject) {
  return [recipient, subject](EnvelopeDialog& envelope) {
    Control<QComboBox>(envelope, "recipientBox")->setEditText(recipient);
    Control<QLineEdit>(envelope, "subjectField")->setText(subject);
    EnvelopeDriver::Ok(envelope);
  };
}

}  // namespace

class EnvelopeUsesTest : public QObject {
  Q_OBJECT

 private slots:
  // A new message proposes the conference it was started from: the
  // conference list's row, none (the first) from a pseudo-conference or
  // the personal view, the reading window's own conference.
  void newMessageProposesItsConference_data() {
    QTest::addColumn<bool>("fromReadingWindow");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("conference row") << false << 7 << "7/Seven";
    QTest::newRow("Personal Msgs row") << false << int(kPersonalSelector) << "0/Main Board";
    QTest::newRow("Bookmarks row") << false << int(kBookmarksSelector) << "0/Main Board";
    QTest::newRow("reading window of a conference") << true << 12 << "12/Twelve";
  }
  void newMessageProposesItsConference() {
    QFETCH(bool, fromReadingWindow);
    QFETCH(int, selector);
    QFETCH(QString, proposed);
    ReaderHome home(0);
    QString shown;
    home.Envelopes().Then([&shown](EnvelopeDialog& envelope) {
      shown = Control<QComboBox>(envelope, "conferenceBox")->currentText();
      EnvelopeDriver::Cancel(envelope);
    });
    if (fromReadingWindow) {
      ReadingWindow* view = home.View(static_cast<ConferenceSelector>(selector));
      QVERIFY(view);
      QVERIFY(view->Button(Command::Enter)->isEnabled());
      view->Button(Command::Enter)->click();
    } else {
      home.Select(static_cast<ConferenceSelector>(selector));
      NamedButton(home.Conferences(), "messageButton")->click();
    }
    QCOMPARE(home.Envelopes().shown, 1);
    QCOMPARE(shown, proposed);
    // Cancelled before the editor: nothing asked, nothing started.
    QVERIFY(home.Boxes().texts.isEmpty());
    QVERIFY(RunningEditSessions(*MainWindow::Instance()).empty());
  }

  // A new message addressed in the envelope goes to the editor; the
  // envelope after it stores what it says.
  void newMessageIsStoredAsAddressed() {
    ReaderHome home(0);
    home.Envelopes().Then([](EnvelopeDialog& envelope) {
      Control<QComboBox>(envelope, "conferenceBox")->setCurrentIndex(2);
      Readdress(QStringLiteral("Sysop"), QStringLiteral("A question"))(envelope);
    });
    home.Envelopes().Then([](EnvelopeDialog& envelope) {
      // The new message's own envelope again, with its subject as it was.
      QCOMPARE(Control<QComboBox>(envelope, "recipientBox")->currentText(),
               QStringLiteral("Sysop"));
      Control<QLineEdit>(envelope, "subjectField")->setText(QStringLiteral("A question"));
      Control<QCheckBox>(envelope, "privateBox")->setChecked(true);
      EnvelopeDriver::Ok(envelope);
    });
    home.Select(0);
    NamedButton(home.Conferences(), "messageButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(home.RepliesTotal(), 1u, kEditorWait);
    const std::vector<testsupport::WalkedReply> stored = home.Stored();
    QCOMPARE(stored.size(), std::size_t(1));
    const MessageHeader& h = stored[0].header;
    QCOMPARE(NameField(h, header::kTo), std::string("Sysop"));
    QCOMPARE(NameField(h, header::kSubject), std::string("A question"));
    QCOMPARE(h.bytes[header::kStatus], '*');
    QCOMPARE(HeaderConference(h), 12);
    QVERIFY(stored[0].text.rfind("Edited text\n", 0) == 0);
  }

  // While an envelope is open the address book takes the mouse and the
  // keys, and the other windows wait; the envelope's recipient list holds
  // the book's entries, which bring their network address along.
  void theAddressBookStaysUsableBesideTheEnvelope() {
    ReaderHome home(0);
    {
      AddressBookStore book(ReaderAddressBookPath());
      QVERIFY(book.IsOpen());
      QCOMPARE(book.Add(MakeAddressRecord("zed", "ZED BLOGGS", "", "")).result,
               AddressWrite::Written);
      QCOMPARE(book.Add(MakeAddressRecord("ann", "Ann Other", "1:2/3", "")).result,
               AddressWrite::Written);
    }
    MainWindow* main = MainWindow::Instance();
    main->show();
    main->RunCommand(MainCommand::AddressBook);
    auto* book = qobject_cast<AddressBookDialog*>(main->Dialog(OwnedDialog::AddressBook));
    QVERIFY(book);
    QTRY_VERIFY(book->isVisible());
    bool checked = false;
    home.Envelopes().Then([&](EnvelopeDialog& envelope) {
      checked = true;
      // The book answers a click on its second entry.
      QListWidget* keys = book->KeyList();
      QCOMPARE(keys->count(), 2);
      const int second = keys->currentRow() == 0 ? 1 : 0;
      QTest::mouseClick(keys->viewport(), Qt::LeftButton, Qt::NoModifier,
                        keys->visualItemRect(keys->item(second)).center());
      QCOMPARE(keys->currentRow(), second);
      // The conference list does not: no reading window opens.
      ConferenceListModel* model = home.Conferences()->Model();
      QTest::mouseClick(NamedButton(home.Conferences(), "viewButton"), Qt::LeftButton);
      QVERIFY(!model->Reader(model->PositionOfSelector(0)));
      QTest::keyClick(home.Conferences()->Container(), Qt::Key_Return);
      QVERIFY(!model->Reader(model->PositionOfSelector(0)));

      auto* recipient = Control<QComboBox>(envelope, "recipientBox");
      const int ann = recipient->findText(QStringLiteral("Ann Other"));
      QVERIFY(ann >= 0);
      QVERIFY(recipient->findText(QStringLiteral("ZED BLOGGS")) > ann);  // by name
      recipient->setCurrentIndex(ann);
      emit recipient->activated(ann);
      QCOMPARE(recipient->currentText(), QStringLiteral("Ann Other"));
      QCOMPARE(Control<QLineEdit>(envelope, "netField")->text(), QStringLiteral("1:2/3"));
      EnvelopeDriver::Cancel(envelope);
    });
    home.Select(0);
    NamedButton(home.Conferences(), "messageButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(checked, kEditorWait);
    QTRY_VERIFY(RunningEditSessions(*MainWindow::Instance()).empty());
    QVERIFY(home.Stored().empty());
  }

  // A reply to a QWKE BBS proposes the whole name of the message's writer
  // and keeps it and a subject longer than the header's field in the lines
  // its text starts with.
  void qwkeReplyKeepsItsLongSubject() {
    ReaderHome home(0, true);
    const QString subject = QStringLiteral("Forty characters of subject, all of them");
    QString proposed;
    home.Envelopes().Then([subject, &proposed](EnvelopeDialog& envelope) {
      proposed = Control<QComboBox>(envelope, "recipientBox")->currentText();
      Control<QLineEdit>(envelope, "subjectField")->setText(subject);
      EnvelopeDriver::Ok(envelope);
    });
    ReadingWindow* view = home.View(0);
    QVERIFY(view);
    view->Button(Command::Reply)->click();
    QTRY_COMPARE_WITH_TIMEOUT(home.RepliesTotal(), 1u, kEditorWait);
    const std::vector<testsupport::WalkedReply> stored = home.Stored();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(NameField(stored[0].header, header::kSubject), subject.left(25).toStdString());
    // The sender's whole name, from the line of the message answered.
    QCOMPARE(proposed, QString::fromLatin1(kLongSender));
    QCOMPARE(NameField(stored[0].header, header::kTo), std::string(kLongSender, 25));
    QVERIFY(stored[0].text.rfind("To: " + std::string(kLongSender) +
                                     "\nSubject: " + subject.toStdString() + "\n\nEdited text\n",
                                 0) == 0);
  }

  // Closed with nobody to answer (a termination signal) while a reply's
  // envelope is open: the program ends without asking, stores nothing and
  // keeps the text where the editor left it.
  void anUnattendedCloseKeepsTheOpenEnvelopesText() {
    ReaderHome home(0);
    bool closed = false;
    home.Envelopes().Then([&closed](EnvelopeDialog&) {
      MainWindow::Instance()->CloseUnattended();
      closed = MainWindow::Instance()->IsClosing();
    });
    ReadingWindow* view = home.View(0);
    QVERIFY(view);
    view->Button(Command::Reply)->click();
    QTRY_VERIFY_WITH_TIMEOUT(closed, kEditorWait);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(home.Boxes().texts.isEmpty());
    QVERIFY(home.Stored().empty());
    QCOMPARE(home.TemporaryFileText("tvrreply.000"), std::string("Edited text\n"));
  }

  // Two of three stored replies re-addressed, the middle one deleted: the
  // reply file and Replies.NDX hold exactly the other two, with their new
  // addresses and their texts, and the replies view shows them.
  void readdressTwoThenDeleteTheMiddleOne() {
    ReaderHome home(3);
    ReadingWindow* view = home.View(kRepliesSelector);
    QVERIFY(view);
    home.Envelopes().Then(Readdress(QStringLiteral("Sysop"), QStringLiteral("Changed 1")));
    view->Button(Command::Reply)->click();
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Changed 1"));
    view->Button(Command::Next)->click();
    view->Button(Command::Next)->click();
    home.Envelopes().Then(Readdress(QStringLiteral("Moderator"), QStringLiteral("Changed 3")));
    view->Button(Command::Reply)->click();
    QCOMPARE(home.Envelopes().shown, 2);
    view->Button(Command::Previous)->click();
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Reply 2"));
    view->Button(Command::Enter)->click();

    const std::vector<testsupport::WalkedReply> stored = home.Stored();
    QCOMPARE(stored.size(), std::size_t(2));
    const struct {
      std::size_t original;
      const char* to;
      const char* subject;
    } expected[] = {{0, "Sysop", "Changed 1"}, {2, "Moderator", "Changed 3"}};
    for (std::size_t i = 0; i < 2; ++i) {
      MessageHeader h = home.StoredHeader(expected[i].original);
      std::memset(h.bytes + header::kTo, ' ', header::kNameWidth);
      std::memcpy(h.bytes + header::kTo, expected[i].to, std::strlen(expected[i].to));
      std::memset(h.bytes + header::kSubject, ' ', header::kNameWidth);
      std::memcpy(h.bytes + header::kSubject, expected[i].subject,
                  std::strlen(expected[i].subject));
      QCOMPARE(QByteArray(reinterpret_cast<const char*>(stored[i].header.bytes), kBlockSize),
               QByteArray(reinterpret_cast<const char*>(h.bytes), kBlockSize));
      QCOMPARE(Trimmed(stored[i].text),
               "Text of reply " + std::to_string(expected[i].original + 1) + "\n");
    }
    QCOMPARE(Text(view, Field::Position), QStringLiteral("#2 of 2"));
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Changed 3"));
    QCOMPARE(Text(view, Field::Receiver), QStringLiteral("Moderator"));
    view->Button(Command::Previous)->click();
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Changed 1"));
    QTRY_COMPARE(home.RepliesTotal(), 2u);
  }

  // A QWKE reply's long subject shows whole in its envelope; changed, the
  // reply is stored again with its new line and the old one goes.
  void qwkeReplyReaddressedWithItsLongSubject() {
    const std::string before = "The first subject of forty characters ok";
    const std::string after = "Another subject, forty characters long!!";
    ReaderHome home(1, true, before);
    ReadingWindow* view = home.View(kRepliesSelector);
    QVERIFY(view);
    QString shown;
    home.Envelopes().Then([&shown, after](EnvelopeDialog& envelope) {
      shown = Control<QLineEdit>(envelope, "subjectField")->text();
      Control<QLineEdit>(envelope, "subjectField")->setText(QString::fromStdString(after));
      EnvelopeDriver::Ok(envelope);
    });
    view->Button(Command::Reply)->click();
    QCOMPARE(shown.toStdString(), before);
    const std::vector<testsupport::WalkedReply> stored = home.Stored();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(NameField(stored[0].header, header::kSubject), after.substr(0, 25));
    QCOMPARE(Trimmed(stored[0].text), "Subject: " + after + "\n\nText of reply 1\n");
    QCOMPARE(Text(view, Field::Position), QStringLiteral("#1 of 1"));
  }

  // "~Edit" takes a stored reply back into the editor; it stays stored
  // until the edited text is, so a cancelled envelope keeps it, and a
  // confirmed one replaces it.
  void reEditReplacesTheReplyOnlyOnceStored_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
  }
  void reEditReplacesTheReplyOnlyOnceStored() {
    QFETCH(bool, confirm);
    ReaderHome home(2);
    ReadingWindow* view = home.View(kRepliesSelector);
    QVERIFY(view);
    const std::string before =
        testsupport::ReadFileBytes(home.Directory() + "/" + ReplyFileName(kBbsId));
    home.Envelopes().Then([](EnvelopeDialog& envelope) {
      Control<QLineEdit>(envelope, "subjectField")->setText(QStringLiteral("Edited again"));
      EnvelopeDriver::Button(envelope, "editButton")->click();
    });
    home.Envelopes().Then(confirm ? EnvelopeDriver::Answer(&EnvelopeDriver::Ok)
                                  : EnvelopeDriver::Answer(&EnvelopeDriver::Cancel));
    view->Button(Command::Reply)->click();
    QTRY_COMPARE_WITH_TIMEOUT(home.Envelopes().shown, 2, kEditorWait);
    QTRY_VERIFY(RunningEditSessions(*MainWindow::Instance()).empty());
    QCOMPARE(home.Boxes().texts.first(),
             QStringLiteral("The reply goes back into your editor. It stays among the replies "
                            "until the edited text is stored in its place."));
    if (!confirm) {
      QCOMPARE(home.Boxes().texts.last(),
               QStringLiteral("You are about to discard this message. Is this OK?"));
      QCOMPARE(testsupport::ReadFileBytes(home.Directory() + "/" + ReplyFileName(kBbsId)), before);
      return;
    }
    QTRY_COMPARE(home.StoredSubjects(), (QStringList{"Reply 2", "Edited again"}));
    const std::vector<testsupport::WalkedReply> stored = home.Stored();
    QCOMPARE(NameField(stored[1].header, header::kTo), std::string("Joe Smith"));
    QCOMPARE(stored[1].header.bytes[header::kStatus], '*');
    QVERIFY(stored[1].text.rfind("Edited text\n", 0) == 0);
    // The view that showed the old form shows the new one at once.
    QTRY_COMPARE(Text(view, Field::Position), QStringLiteral("#2 of 2"));
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Edited again"));
    QVERIFY(view->State().text.rfind("Edited text\n", 0) == 0);
    QCOMPARE(HeaderField(view->State().header, header::kTime, header::kTimeWidth),
             HeaderField(stored[1].header, header::kTime, header::kTimeWidth));
  }

  // "dele~Te" asks first; No keeps the reply, Yes deletes it and shows the
  // reply that took its place, the one before it after the last.
  void deleteAsksFirst() {
    ReaderHome home(3);
    ReadingWindow* view = home.View(kRepliesSelector);
    QVERIFY(view);
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Reply 1"));
    view->Button(Command::Next)->click();
    QVERIFY(view->Button(Command::Enter)->isEnabled());

    home.Boxes().SetAnswer(QMessageBox::No);
    view->Button(Command::Enter)->click();
    QCOMPARE(home.Boxes().texts,
             QStringList{QStringLiteral("You are about to discard this message. Is this OK?")});
    QCOMPARE(home.Boxes().defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});
    QCOMPARE(home.StoredSubjects().size(), 3);

    home.Boxes().SetAnswer(QMessageBox::Yes);
    view->Button(Command::Enter)->click();
    QCOMPARE(home.StoredSubjects(), (QStringList{"Reply 1", "Reply 3"}));
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Reply 3"));
    QCOMPARE(Text(view, Field::Position), QStringLiteral("#2 of 2"));
    QTRY_COMPARE(home.RepliesTotal(), 2u);

    view->Button(Command::Enter)->click();
    QCOMPARE(home.StoredSubjects(), QStringList{"Reply 1"});
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Reply 1"));
    QCOMPARE(Text(view, Field::Position), QStringLiteral("#1 of 1"));
  }

  // The list reloaded while the question was open (a reply deleted
  // elsewhere): the reply asked about is deleted where it moved to; when it
  // is the one gone, the reply now in its place is not deleted instead.
  void aReloadWhileAskingDeletesOnlyTheReplyAskedAbout_data() {
    QTest::addColumn<int>("deletedElsewhere");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("leftAlone");
    QTest::newRow("another one") << 0 << QStringList{"Reply 3"} << false;
    QTest::newRow("the one asked about") << 1 << QStringList{"Reply 1", "Reply 3"} << true;
  }
  void aReloadWhileAskingDeletesOnlyTheReplyAskedAbout() {
    QFETCH(int, deletedElsewhere);
    QFETCH(QStringList, left);
    QFETCH(bool, leftAlone);
    ReaderHome home(3);
    ReadingWindow* view = home.View(kRepliesSelector);
    QVERIFY(view);
    view->Button(Command::Next)->click();
    QTimer::singleShot(0, [&home, view, deletedElsewhere] {
      QCOMPARE(DeleteReply(home.Directory(), static_cast<std::uint16_t>(deletedElsewhere), kBbsId),
               1);
      Send(view, StoredRepliesChanged{});
    });
    view->Button(Command::Enter)->click();
    QCOMPARE(home.StoredSubjects(), left);
    QCOMPARE(
        home.Boxes().texts.last() ==
            QStringLiteral("The stored replies changed meanwhile, so this one was left as it is."),
        leftAlone);
  }

  // Deleting the only reply closes the view and removes the files.
  void deletingTheLastReplyClosesTheView() {
    ReaderHome home(1);
    QPointer<ReadingWindow> view = home.View(kRepliesSelector);
    QVERIFY(view);
    view->Button(Command::Enter)->click();
    QTRY_VERIFY(!view);
    QVERIFY(!QFile::exists(QString::fromStdString(home.Directory() + "/Replies.NDX")));
    QTRY_COMPARE(home.RepliesTotal(), 0u);
  }

  void aFailedDeletionSaysSo() {
    ReaderHome home(2);
    ReadingWindow* view = home.View(kRepliesSelector);
    QVERIFY(view);
    QVERIFY(QFile::remove(QString::fromStdString(home.Directory() + "/" + ReplyFileName(kBbsId))));
    view->Button(Command::Enter)->click();
    QCOMPARE(home.Boxes().texts.size(), 2);
    QCOMPARE(home.Boxes().texts.last(),
             QStringLiteral("An error has occurred while deleting a message!  \nThe set of "
                            "replies may be in an inconsistent state!"));
    QCOMPARE(home.Boxes().captions.last(), QStringLiteral("TAVRO Error!"));
    QVERIFY(view->isVisible());
  }
};

}  // namespace tavro

QTEST_MAIN(tavro::EnvelopeUsesTest)
#include "envelope_uses_qtest.moc"
