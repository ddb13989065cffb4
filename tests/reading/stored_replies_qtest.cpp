// The replies view of a reading window on the offscreen platform: deleting
// a stored reply there, and what the reply file and the other windows
// hold afterwards.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "reader/app/window_wiring.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/files/reply_file.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/shell/windows/main_window.h"
#include "shell_test_support.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/reply_file_walk.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using Command = ReadingWindow::Command;
using Field = ReadingWindow::HeaderField;

constexpr const char* kBbsId = "TESTBBS";

// The reader started on a home whose BBS has one message and the stored
// replies "Reply 1" to "Reply <count>", its conference list open.
class RepliesHome {
 public:
  explicit RepliesHome(int count) {
    directory_ = home_.Path().toStdString() + "/" + kBbsId;
    QDir().mkpath(QString::fromStdString(directory_));
    PacketBuilder packet;
    MessageSpec message;
    message.text = "Hello\n";
    packet.Add(message);
    packet.WriteDirectory(directory_);
    for (int i = 1; i <= count; ++i) {
      MessageSpec reply;
      reply.to = "Joe Smith";
      reply.from = "TEST USER";
      reply.subject = "Reply " + std::to_string(i);
      reply.number = "0";  // a reply's number field holds its conference
      reply.status = '*';
      const std::string text = "Text of reply " + std::to_string(i) + "\n";
      MessageHeader header = PacketBuilder::MakeHeader(reply, 1, "0");
      AppendReply(directory_, header, text, kBbsId);
    }
    session_ = StartReader({}, WireReaderWindows);
    auto* bbs = qobject_cast<BbsList*>(session_->mainWindow->BbsListWindow());
    bbs->Container()->setCurrentIndex(bbs->Model()->index(0, 0));
    NamedButton(bbs, "openButton")->click();
    conferences_ = BbsWindows::Instance().ConferenceListOf(*bbs->Model()->Entry(0));
  }

  MessageBoxDriver& Boxes() { return boxes_; }
  const std::string& Directory() const { return directory_; }

  ReadingWindow* OpenReplies() {
    ConferenceListModel* model = conferences_->Model();
    const int row = model->PositionOfSelector(kRepliesSelector);
    conferences_->Container()->setCurrentIndex(model->index(row, 0));
    NamedButton(conferences_, "viewButton")->click();
    return qobject_cast<ReadingWindow*>(model->Reader(row));
  }
  // What the conference list's Replies row counts.
  std::uint32_t RepliesTotal() const {
    ConferenceListModel* model = conferences_->Model();
    return model->Row(model->PositionOfSelector(kRepliesSelector))->total;
  }
  // The subjects the reply file holds, by a walk of its bytes that checks
  // Replies.NDX too.
  QStringList StoredSubjects() const {
    const testsupport::ReplyFileWalk walk = testsupport::WalkReplyFile(
        testsupport::ReadFileBytes(directory_ + "/" + ReplyFileName(kBbsId)),
        testsupport::ReadFileBytes(directory_ + "/Replies.NDX"), kBbsId);
    if (!walk.error.empty()) return {QString::fromStdString("broken: " + walk.error)};
    QStringList subjects;
    for (const testsupport::WalkedReply& reply : walk.replies) {
      std::string subject = HeaderField(reply.header, header::kSubject, header::kNameWidth);
      subjects << QString::fromStdString(subject.erase(subject.find_last_not_of(' ') + 1));
    }
    return subjects;
  }

 private:
  TestHome home_;
  MessageBoxDriver boxes_{QMessageBox::Yes};
  std::string directory_;
  std::unique_ptr<ReaderSession> session_;
  ConferenceList* conferences_ = nullptr;
};

QString Text(ReadingWindow* window, Field field) { return window->Field(field)->text(); }

}  // namespace

class StoredRepliesTest : public QObject {
  Q_OBJECT

 private slots:
  // "dele~Te" asks first; No keeps the reply, Yes deletes it and shows the
  // reply that took its place.
  void deleteAsksFirst() {
    RepliesHome home(3);
    ReadingWindow* view = home.OpenReplies();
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

    // The last one deleted, the one before it is shown.
    view->Button(Command::Enter)->click();
    QCOMPARE(home.StoredSubjects(), QStringList{"Reply 1"});
    QCOMPARE(Text(view, Field::Subject), QStringLiteral("Reply 1"));
    QCOMPARE(Text(view, Field::Position), QStringLiteral("#1 of 1"));
  }

  // Deleting the only reply closes the view and removes the files.
  void deletingTheLastReplyClosesTheView() {
    RepliesHome home(1);
    QPointer<ReadingWindow> view = home.OpenReplies();
    QVERIFY(view);
    view->Button(Command::Enter)->click();
    QTRY_VERIFY(!view);
    QVERIFY(!QFile::exists(QString::fromStdString(home.Directory() + "/Replies.NDX")));
    QTRY_COMPARE(home.RepliesTotal(), 0u);
  }

  void aFailedDeletionSaysSo() {
    RepliesHome home(2);
    ReadingWindow* view = home.OpenReplies();
    QVERIFY(view);
    QVERIFY(QFile::remove(QString::fromStdString(home.Directory() + "/" + ReplyFileName(kBbsId))));
    view->Button(Command::Enter)->click();
    QCOMPARE(home.Boxes().texts.size(), 2);
    QCOMPARE(home.Boxes().texts.last(),
             QStringLiteral("An Error has occured while deleting a message!  \nThe set of "
                            "replies may be in an inconsistant state!"));
    QCOMPARE(home.Boxes().captions.last(), QStringLiteral("TAVRO Error!"));
    QVERIFY(view->isVisible());
  }
};

}  // namespace tavro

QTEST_MAIN(tavro::StoredRepliesTest)
#include "stored_replies_qtest.moc"
