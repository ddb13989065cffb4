// The editor sessions end to end: the reader started on a BBS of its home,
// Reply pressed in a reading window, a fake editor (a script) working on
// the reply file, and the reply found in the BBS's reply file afterwards.
#include <sys/stat.h>

#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "reader/app/reader_startup.h"
#include "reader/app/window_wiring.h"
#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/compose/edit_session.h"
#include "reader/compose/windows/active_edit_sessions_dialog.h"
#include "reader/compose/windows/edit_sessions.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/settings/program_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/look_changes.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_support.h"
#include "tools/packet_extensions.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::ReadFileBytes;

// Long enough for a sanitizer build on a loaded machine.
constexpr int kEditorWait = 30000;
constexpr const char* kAnswer = "My answer to this.";

// Writes the line it is given through "<its file>.go" to its file; it runs
// until the test lets it go.
constexpr const char* kWaitingEditor = "read go < \"$1.go\"\nprintf '%s\\n' \"$go\" >> \"$1\"\n";

// The fifo that holds a waiting editor of `file`. An editor not let go by
// the test is let go when the hold goes, so that none outlives the test.
class Hold {
 public:
  explicit Hold(const std::string& file) : path_(file + ".go") { mkfifo(path_.c_str(), 0600); }
  ~Hold() {
    if (fd_ < 0) Release("late");
    close(fd_);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  bool Release(const std::string& line) {
    if (fd_ < 0) fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);  // never blocks
    const std::string text = line + "\n";
    return fd_ >= 0 && write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// What an envelope in the sessions' cycle was asked, and what it answers.
struct FakeEnvelope {
  QList<EnvelopeUse> uses;
  bool confirm = true;
  FakeEnvelope() {
    SetEnvelopeStep([this](QWidget&, EnvelopeUse use, EditSession& session) {
      uses << use;
      if (use == EnvelopeUse::NewMessage) {
        // Addressed as the envelope does: the recipient at the From position.
        std::memcpy(session.header.bytes + header::kFrom, "JOE BLOW", 8);
        std::memcpy(session.header.bytes + header::kSubject, "Fresh start", 11);
        session.header.bytes[header::kConference] = 0;
        session.header.bytes[header::kConference + 1] = 0;
      }
      return confirm;
    });
  }
  ~FakeEnvelope() { SetEnvelopeStep(nullptr); }
};

// One reply of the reply file, as the walk below found it.
struct WalkedReply {
  std::string header;
  std::string text;  // the blocks after the header, as stored
};

// The reply file read without the reader's code: a first block holding
// the BBS id, then replies of a header and its text, each taking the number
// of 128-byte blocks its header names (the header's own included). Empty
// when the bytes break that layout.
std::optional<std::vector<WalkedReply>> WalkReplyFile(const std::string& bytes,
                                                      const std::string& bbsId) {
  if (bytes.size() < 128 || bytes.size() % 128 != 0) return std::nullopt;
  if (bytes.substr(0, 128) != bbsId + std::string(128 - bbsId.size(), ' ')) return std::nullopt;
  std::vector<WalkedReply> replies;
  for (std::size_t at = 128; at < bytes.size();) {
    const std::string header = bytes.substr(at, 128);
    const int blocks = std::atoi(header.substr(116, 6).c_str());
    if (blocks < 2 || at + static_cast<std::size_t>(blocks) * 128 > bytes.size()) {
      return std::nullopt;
    }
    replies.push_back(
        {header, bytes.substr(at + 128, (static_cast<std::size_t>(blocks) - 1) * 128)});
    at += static_cast<std::size_t>(blocks) * 128;
  }
  return replies;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

QString Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), int(bytes.size()));
}

// The reader in a fresh home with a BBS in it, TEMP a directory of its own,
// and the editor setting naming a fake editor run directly.
struct SessionReader {
  TestHome home;
  MessageBoxDriver boxes;
  testsupport::TempDir temp;
  testsupport::ScopedEnv tempVariable{"TEMP", temp.Path()};
  std::unique_ptr<ReaderSession> session;
  ConferenceList* conferences = nullptr;
  std::string bbs;  // its directory, in the home

  // The BBS TESTBBS with `messages` in conference 0, user TEST USER, and
  // `files` (name, bytes) beside them.
  [[nodiscard]] bool WriteBbs(const std::vector<MessageSpec>& messages,
                              const std::vector<std::pair<std::string, std::string>>& files = {}) {
    bbs = "TESTBBS";
    testsupport::PacketBuilder packet;
    for (const MessageSpec& message : messages) packet.Add(message);
    for (const auto& [name, bytes] : files) packet.AddFile(name, bytes);
    const QString directory = home.Path() + "/" + QString::fromStdString(bbs);
    return QDir().mkpath(directory) && packet.WriteDirectory(directory.toStdString());
  }
  // DEMO1, the fixture packet of another program, unpacked as the reader does.
  [[nodiscard]] bool UnpackDemo1() {
    bbs = "DEMO1";
    const std::string target = home.Path().toStdString() + "/" + bbs;
    return QDir().mkpath(QString::fromStdString(target)) &&
           testsupport::RunProgram(
               {"unzip", "-oqC", TAVRO_FIXTURE_DIR "/DEMO1.QWK", "-d", target}) == 0;
  }
  // An editor of `body` (a shell script given the file as $1).
  std::string Editor(const std::string& body) const {
    const std::string path = temp.File("editor");
    if (!temp.Write("editor", "#!/bin/sh\n" + body)) return {};
    chmod(path.c_str(), 0755);
    return path;
  }
  // Starts the reader with `editor` and opens the BBS's conference list.
  [[nodiscard]] bool Start(const std::string& editor) {
    session = StartReader({}, [editor](MainWindow& main) {
      WireReaderWindows(main);
      // The cases stand in for the envelope themselves (FakeEnvelope).
      SetEnvelopeStep(nullptr);
      Options().editorPath = editor;
      Options().editorSessionType = EditorSessionType::Direct;
    });
    auto* list = Main() ? qobject_cast<BbsList*>(Main()->BbsListWindow()) : nullptr;
    if (!list || list->Model()->rowCount() != 1) return false;
    list->Container()->setCurrentIndex(list->Model()->index(0, 0));
    NamedButton(list, "openButton")->click();
    conferences = BbsWindows::Instance().ConferenceListOf(*list->Model()->Entry(0));
    return conferences != nullptr;
  }

  MainWindow* Main() const { return session ? session->mainWindow.get() : nullptr; }
  BbsList* List() const { return qobject_cast<BbsList*>(Main()->BbsListWindow()); }
  ActiveEditSessionsDialog* Sessions() const {
    return qobject_cast<ActiveEditSessionsDialog*>(Main()->Dialog(OwnedDialog::EditSessions));
  }
  int SessionCount() const { return static_cast<int>(RunningEditSessions(*Main()).size()); }
  // The reading window of conference 0, from the conference list.
  ReadingWindow* View() const {
    ConferenceListModel* model = conferences->Model();
    conferences->Container()->setCurrentIndex(model->index(model->PositionOfSelector(0), 0));
    NamedButton(conferences, "viewButton")->click();
    return qobject_cast<ReadingWindow*>(model->Reader(model->PositionOfSelector(0)));
  }
  std::uint32_t RepliesRow() const {
    ConferenceListModel* model = conferences->Model();
    return model->Row(model->PositionOfSelector(kRepliesSelector))->total;
  }
  std::string ReplyFile() const { return bbs + "/" + bbs + ".MSG"; }
  std::string TempFile(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "tvrreply.%03d", n);
    return temp.File(name);
  }
};

void Reply(ReadingWindow* window) { window->Button(ReadingWindow::Command::Reply)->click(); }

}  // namespace

class EditSessionsTest : public QObject {
  Q_OBJECT

 private slots:
  void replyToDemo1IsStoredInTheReplyFile();
  void secondReplyBringsTheOpenEditorForward();
  void twoSessionsAtOnceStoreTwoReplies();
  void replyThatCannotBeStoredKeepsItsFile_data();
  void replyThatCannotBeStoredKeepsItsFile();
  void sessionThatCannotStartSaysWhy_data();
  void sessionThatCannotStartSaysWhy();
  void failedOrEmptyEditAsksBeforeStoring_data();
  void failedOrEmptyEditAsksBeforeStoring();
  void envelopeDecidesWhatIsStored();
  void newMessageStartsFromItsEnvelope();
  void networkAddressGoesWithTheReplyAndItsReEdit();
  void reEditThatCannotBeStoredKeepsTheEarlierVersion();
  void replyQuotesTheTextAsShown_data();
  void replyQuotesTheTextAsShown();
  void replyTakesTheNamesAsShown_data();
  void replyTakesTheNamesAsShown();
  void sessionsWindowSwitchesAndFollowsItsFrame();
};

// Reply on DEMO1's one message: one reply, addressed back to its sender
// from the user, referring to it, in its conference, quoting it; the
// Replies row and the BBS list count it, and the editor's file is gone.
void EditSessionsTest::replyToDemo1IsStoredInTheReplyFile() {
  SessionReader reader;
  QVERIFY(reader.UnpackDemo1());
  QVERIFY(reader.Start(reader.Editor(std::string("printf '%s\\n' '") + kAnswer + "' >> \"$1\"\n")));
  ReadingWindow* window = reader.View();
  QVERIFY(window);
  QVERIFY(window->Button(ReadingWindow::Command::Reply)->isEnabled());
  Reply(window);
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  QCOMPARE(reader.SessionCount(), 0);
  QTRY_VERIFY(!reader.Sessions());
  QVERIFY(!QFile::exists(QString::fromStdString(reader.TempFile(0))));
  QVERIFY(reader.boxes.texts.isEmpty());

  BbsSnapshotRequest snapshot;
  QVERIFY(Send(reader.List(), snapshot));
  QCOMPARE(snapshot.snapshot.size(), std::size_t{1});
  QCOMPARE(snapshot.snapshot[0].replyCount & ~kSnapshotMark, 1);

  const std::optional<Index> index = ReadIndex("DEMO1", kRepliesSelector);
  QVERIFY(index);
  MessageHeader h;
  const std::optional<std::string> text = ReadReply("DEMO1", &*index, 0, h, "DEMO1");
  QVERIFY(text);
  QCOMPARE(Text(Trimmed(HeaderField(h, header::kTo, header::kNameWidth))), QStringLiteral("SYSOP"));
  QCOMPARE(Text(Trimmed(HeaderField(h, header::kFrom, header::kNameWidth))),
           QStringLiteral("Demo User"));
  QCOMPARE(Text(Trimmed(HeaderField(h, header::kSubject, header::kNameWidth))),
           QStringLiteral("TEST MESSAGE"));
  QCOMPARE(Text(HeaderField(h, header::kReference, header::kReferenceWidth)).trimmed(),
           QStringLiteral("1"));
  QCOMPARE(HeaderConference(h), std::uint16_t{0});
  QCOMPARE(char(h.bytes[header::kStatus]), '*');  // private, as the message answered
  const QString stored = Text(*text);
  QVERIFY2(stored.startsWith("In a message to DEMO USER <01-11-26 09:00>, SYSOP writes:\n\n"
                             " S> Hello from DEMO1!"),
           qPrintable(stored));
  QVERIFY(stored.contains(kAnswer));
  QVERIFY(stored.trimmed().endsWith(StringText(kCutlineText).trimmed()));

  // The same reply, walked byte by byte.
  const auto walked = WalkReplyFile(ReadFileBytes(reader.ReplyFile()), "DEMO1");
  QVERIFY(walked);
  QCOMPARE(walked->size(), std::size_t{1});
  const WalkedReply& reply = walked->front();
  QCOMPARE(reply.header.substr(0, 116), std::string(reinterpret_cast<const char*>(h.bytes), 116));
  QCOMPARE(static_cast<int>(static_cast<unsigned char>(reply.header[122])), 0xE1);
  QCOMPARE(reply.text.find('\n'), std::string::npos);
  std::string lines = Trimmed(reply.text);
  QVERIFY(lines.size() > reply.text.size() - 128);  // no block of padding alone
  for (char& c : lines) {
    if (static_cast<unsigned char>(c) == 0xE3) c = '\n';
  }
  QCOMPARE(Text(lines), Text(Trimmed(*text)));
}

// While an editor runs on a message, Reply on it again starts nothing new;
// the program does not quit and the BBS cannot be deleted until it ends.
void EditSessionsTest::secondReplyBringsTheOpenEditorForward() {
  SessionReader reader;
  MessageSpec first;
  first.subject = "First";
  first.text = "One.\n";
  QVERIFY(reader.WriteBbs({first}));
  QVERIFY(reader.Start(reader.Editor(kWaitingEditor)));
  Hold hold(reader.TempFile(0));
  ReadingWindow* window = reader.View();
  QVERIFY(window);
  Reply(window);
  QCOMPARE(reader.SessionCount(), 1);
  QVERIFY(QFile::exists(QString::fromStdString(reader.TempFile(0))));
  Reply(window);
  QCOMPARE(reader.SessionCount(), 1);
  QVERIFY(!QFile::exists(QString::fromStdString(reader.TempFile(1))));
  QVERIFY(reader.Sessions());
  QCOMPARE(reader.Sessions()->List()->count(), 1);

  QVERIFY(!reader.Main()->close());
  QVERIFY(!reader.Main()->IsClosing());
  QCOMPARE(reader.boxes.texts.last(), StringText(kSessionsStillActiveText));
  QCOMPARE(reader.boxes.captions.last(), StringText(kWarningCaption));
  QVERIFY(!FrameOf(reader.Sessions())->isMinimized());

  reader.List()->Container()->setCurrentIndex(reader.List()->Model()->index(0, 0));
  NamedButton(reader.List(), "deleteBbsButton")->click();
  QVERIFY(reader.boxes.texts.last().startsWith("There is at least one active edit session"));
  QVERIFY(QDir(QString::fromStdString(reader.bbs)).exists());

  QVERIFY(hold.Release(kAnswer));
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  QCOMPARE(reader.SessionCount(), 0);
}

// Two editors at once, on two messages: both are listed, the first to end
// leaves the other's line, and each reply goes to its own message.
void EditSessionsTest::twoSessionsAtOnceStoreTwoReplies() {
  SessionReader reader;
  MessageSpec first, second;
  first.subject = "First";
  first.text = "One.\n";
  second.subject = "Second";
  second.text = "Two.\n";
  second.from = "ANNE OTHER";
  QVERIFY(reader.WriteBbs({first, second}));
  QVERIFY(reader.Start(reader.Editor(kWaitingEditor)));
  Hold firstHold(reader.TempFile(0));
  Hold secondHold(reader.TempFile(1));
  ReadingWindow* window = reader.View();
  QVERIFY(window);
  Reply(window);
  window->Button(ReadingWindow::Command::Next)->click();
  Reply(window);
  QCOMPARE(reader.SessionCount(), 2);
  QListWidget* lines = reader.Sessions()->List();
  QCOMPARE(lines->count(), 2);
  QCOMPARE(lines->currentRow(), 0);

  QVERIFY(secondHold.Release("To Anne."));
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  QVERIFY(reader.Sessions());
  QCOMPARE(lines->count(), 1);
  QVERIFY(lines->item(0)->text().contains("TEST SYSOP"));
  QCOMPARE(lines->currentRow(), 0);

  QVERIFY(firstHold.Release("To the sysop."));
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 2u, kEditorWait);
  QTRY_VERIFY(!reader.Sessions());

  const auto walked = WalkReplyFile(ReadFileBytes(reader.ReplyFile()), "TESTBBS");
  QVERIFY(walked);
  QCOMPARE(walked->size(), std::size_t{2});
  QCOMPARE(Text(Trimmed(walked->at(0).header.substr(header::kTo, header::kNameWidth))),
           QStringLiteral("ANNE OTHER"));
  QCOMPARE(Text(walked->at(0).header.substr(header::kReference, 8)).trimmed(), QStringLiteral("2"));
  QVERIFY(walked->at(0).text.find("To Anne.") != std::string::npos);
  QCOMPARE(Text(Trimmed(walked->at(1).header.substr(header::kTo, header::kNameWidth))),
           QStringLiteral("TEST SYSOP"));
  QCOMPARE(Text(walked->at(1).header.substr(header::kReference, 8)).trimmed(), QStringLiteral("1"));
  QVERIFY(walked->at(1).text.find("To the sysop.") != std::string::npos);
}

void EditSessionsTest::replyThatCannotBeStoredKeepsItsFile_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<bool>("blockTheReplyFile");
  QTest::addColumn<QString>("why");
  QTest::newRow("text over the limit")
      << "head -c 70000 /dev/zero | tr '\\0' x >> \"$1\"\n"
      << false
      << "The reply is longer than the 65280 bytes a reply can hold, so it was not stored.";
  // A directory where the reply file goes stops the write, whoever runs the test.
  QTest::newRow("reply file cannot be written")
      << "echo More >> \"$1\"\n"
      << true << "The reply could not be added to the replies of TESTBBS in %1: Is a directory.";
}

// Whatever keeps a reply from being stored is said, with where its text
// stays; the file stays and nothing is stored.
void EditSessionsTest::replyThatCannotBeStoredKeepsItsFile() {
  QFETCH(QString, editor);
  QFETCH(bool, blockTheReplyFile);
  QFETCH(QString, why);
  SessionReader reader;
  QVERIFY(reader.WriteBbs({MessageSpec()}));
  QVERIFY(reader.Start(reader.Editor(editor.toStdString())));
  if (blockTheReplyFile) QVERIFY(QDir().mkpath(QString::fromStdString(reader.ReplyFile())));
  Reply(reader.View());
  QTRY_VERIFY_WITH_TIMEOUT(!reader.boxes.texts.isEmpty(), kEditorWait);
  const QString file = QString::fromStdString(reader.TempFile(0));
  QCOMPARE(reader.boxes.texts.last(),
           why.arg(QDir::current().absoluteFilePath(QString::fromStdString(reader.bbs))) +
               "\nIts text is still in " + file + ".");
  QCOMPARE(reader.boxes.captions.last(), StringText(kErrorCaption));
  QVERIFY(QFile::exists(file));
  QCOMPARE(CountIndex(reader.bbs, kRepliesSelector), 0);
  QCOMPARE(reader.SessionCount(), 0);
}

// A reply edited again that cannot be stored leaves the earlier version
// stored, and the box says so, and where the edited text is.
void EditSessionsTest::reEditThatCannotBeStoredKeepsTheEarlierVersion() {
  SessionReader reader;
  QVERIFY(reader.WriteBbs({MessageSpec()}));
  // The first edit adds a line; the second makes the text too long.
  QVERIFY(reader.Start(reader.Editor(
      "if grep -q Again \"$1\"; then head -c 70000 /dev/zero | tr '\\0' x >> \"$1\"\n"
      "else echo Again >> \"$1\"; fi\n")));
  Reply(reader.View());
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  const std::string before = ReadFileBytes(reader.ReplyFile());
  std::optional<Index> index = ReadIndex(reader.bbs, kRepliesSelector);
  QVERIFY(index);
  MessageHeader h;
  const std::optional<std::string> stored = ReadReply(reader.bbs, &*index, 0, h, "TESTBBS");
  QVERIFY(stored);
  const std::unique_ptr<BbsEntry> bbs = LoadBbsEntry(reader.bbs);
  QVERIFY(bbs);
  const int boxes = reader.boxes.texts.size();
  ShownMessage shown{bbs->directory, bbs->control, kReEditConference, 0, h, *stored};
  shown.replaces = h;
  QVERIFY(StartReEdit(*reader.Main(), shown));
  QTRY_VERIFY_WITH_TIMEOUT(reader.boxes.texts.size() > boxes, kEditorWait);
  const QString said = reader.boxes.texts.last();
  const QString where = QStringLiteral("\nThe earlier version of this reply is still stored, "
                                       "unchanged. The edited text is in ");
  QVERIFY2(said.startsWith("The reply is longer than the 65280 bytes a reply can hold") &&
               said.contains(where) && said.endsWith("."),
           qPrintable(said));
  const QString file = said.mid(said.indexOf(where) + where.size()).chopped(1);
  QVERIFY2(ReadFileBytes(file.toStdString()).find("xxxx") != std::string::npos, qPrintable(file));
  QCOMPARE(ReadFileBytes(reader.ReplyFile()), before);
}

void EditSessionsTest::sessionThatCannotStartSaysWhy_data() {
  QTest::addColumn<bool>("editorMissing");
  QTest::addColumn<QString>("said");
  QTest::newRow("no editor") << true
                             << "System error: No such file or directory attempting to start "
                                "user editor \"/nonexistent/editor\" for reply! The reply "
                                "process is canceled.";
  QTest::newRow("no free file name") << false << StringText(kNoUniqueReplyNameText);
}

void EditSessionsTest::sessionThatCannotStartSaysWhy() {
  QFETCH(bool, editorMissing);
  QFETCH(QString, said);
  SessionReader reader;
  QVERIFY(reader.WriteBbs({MessageSpec()}));
  QVERIFY(reader.Start(editorMissing ? "/nonexistent/editor" : reader.Editor("exit 0\n")));
  if (!editorMissing) {
    for (int n = 0; n < 1000; ++n) QVERIFY(testsupport::WriteFileBytes(reader.TempFile(n), ""));
  }
  Reply(reader.View());
  QCOMPARE(reader.boxes.texts, QStringList{said});
  QCOMPARE(reader.boxes.captions.last(), StringText(kErrorCaption));
  QCOMPARE(reader.SessionCount(), 0);
  QVERIFY(!reader.Sessions());
}

void EditSessionsTest::failedOrEmptyEditAsksBeforeStoring_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<QString>("why");
  QTest::addColumn<bool>("store");
  QTest::addColumn<bool>("utf8");  // the BBS speaks UTF-8, and the quote holds more than CP437
  QTest::newRow("exit status 3, kept") << "echo Text >> \"$1\"\nexit 3\n"
                                       << "The editor ended with exit status 3." << false << false;
  QTest::newRow("exit status 3, stored") << "echo Text >> \"$1\"\nexit 3\n"
                                         << "The editor ended with exit status 3." << true << false;
  QTest::newRow("emptied") << ": > \"$1\"\n"
                           << "The edited text holds nothing you wrote." << false << false;
  QTest::newRow("quote left as it was") << "exit 0\n"
                                        << "The edited text holds nothing you wrote." << false
                                        << false;
  QTest::newRow("UTF-8 quote left as it was")
      << "exit 0\n"
      << "The edited text holds nothing you wrote." << false << true;
}

// An editor that failed, or a text without a line of the user's, is stored
// only when the user says so (No is the default); otherwise its file stays
// where the question says, and no envelope opens.
void EditSessionsTest::failedOrEmptyEditAsksBeforeStoring() {
  QFETCH(QString, editor);
  QFETCH(QString, why);
  QFETCH(bool, store);
  QFETCH(bool, utf8);
  SessionReader reader;
  MessageSpec message;
  std::vector<std::pair<std::string, std::string>> files;
  if (utf8) {
    message.text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n";
    packetgen::HeadersDatSection section;
    section.headerOffset = 128;
    section.keys = {{"Utf8", "true"}};
    files.emplace_back("Headers.Dat", packetgen::HeadersDatText({section}));
  }
  QVERIFY(reader.WriteBbs({message}, files));
  QVERIFY(reader.Start(reader.Editor(editor.toStdString())));
  FakeEnvelope envelope;
  reader.boxes.SetAnswer(store ? QMessageBox::Yes : QMessageBox::No);
  Reply(reader.View());
  QTRY_VERIFY_WITH_TIMEOUT(!reader.boxes.texts.isEmpty(), kEditorWait);
  const QString file = QString::fromStdString(reader.TempFile(0));
  QCOMPARE(reader.boxes.texts.first(),
           why + "\nStore it as a reply anyway? If not, its text stays in " + file + ".");
  QCOMPARE(reader.boxes.defaults.first(), QMessageBox::No);
  QTRY_COMPARE(reader.SessionCount(), 0);
  if (store) {
    QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
    QCOMPARE(envelope.uses, QList<EnvelopeUse>{EnvelopeUse::Reply});
    QVERIFY(!QFile::exists(file));
  } else {
    QVERIFY(envelope.uses.isEmpty());
    QVERIFY(QFile::exists(file));
    QCOMPARE(CountIndex(reader.bbs, kRepliesSelector), 0);
    QCOMPARE(reader.boxes.texts.size(), 1);
  }
}

// The envelope runs once for a reply, after its editor; cancelled, it
// takes the reply's file with it and nothing is stored.
void EditSessionsTest::envelopeDecidesWhatIsStored() {
  SessionReader reader;
  QVERIFY(reader.WriteBbs({MessageSpec()}));
  QVERIFY(reader.Start(reader.Editor("echo Text >> \"$1\"\n")));
  FakeEnvelope envelope;
  envelope.confirm = false;
  ReadingWindow* window = reader.View();
  Reply(window);
  QTRY_COMPARE_WITH_TIMEOUT(envelope.uses.size(), 1, kEditorWait);
  QCOMPARE(envelope.uses.front(), EnvelopeUse::Reply);
  QVERIFY(!QFile::exists(QString::fromStdString(reader.TempFile(0))));
  QCOMPARE(CountIndex(reader.bbs, kRepliesSelector), 0);

  envelope.confirm = true;
  Reply(window);
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  QCOMPARE(envelope.uses, (QList<EnvelopeUse>{EnvelopeUse::Reply, EnvelopeUse::Reply}));
}

// A new message goes through the envelope before its editor (a cancel
// there starts nothing) and again after it; the envelope addresses it.
void EditSessionsTest::newMessageStartsFromItsEnvelope() {
  SessionReader reader;
  QVERIFY(reader.WriteBbs({MessageSpec()}));
  QVERIFY(reader.Start(reader.Editor("echo Hello Joe >> \"$1\"\n")));
  const std::unique_ptr<BbsEntry> bbs = LoadBbsEntry(reader.bbs);
  QVERIFY(bbs);
  FakeEnvelope envelope;
  envelope.confirm = false;
  QVERIFY(!StartNewMessage(*reader.Main(), bbs->directory, bbs->control, 1));
  QCOMPARE(envelope.uses, QList<EnvelopeUse>{EnvelopeUse::NewMessage});
  QVERIFY(!QFile::exists(QString::fromStdString(reader.TempFile(0))));
  QCOMPARE(reader.SessionCount(), 0);

  envelope.confirm = true;
  QVERIFY(StartNewMessage(*reader.Main(), bbs->directory, bbs->control, 1));
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  QCOMPARE(envelope.uses, (QList<EnvelopeUse>{EnvelopeUse::NewMessage, EnvelopeUse::NewMessage,
                                              EnvelopeUse::Reply}));
  const auto walked = WalkReplyFile(ReadFileBytes(reader.ReplyFile()), "TESTBBS");
  QVERIFY(walked && walked->size() == 1);
  const std::string& h = walked->front().header;
  QCOMPARE(Text(Trimmed(h.substr(header::kTo, header::kNameWidth))), QStringLiteral("JOE BLOW"));
  QCOMPARE(Text(Trimmed(h.substr(header::kSubject, header::kNameWidth))),
           QStringLiteral("Fresh start"));
  QCOMPARE(Text(Trimmed(h.substr(header::kReference, 8))), QString());
  QCOMPARE(h[header::kStatus], ' ');
  QCOMPARE(walked->front().text.substr(0, 10), std::string("Hello Joe\xE3"));
}

// A message from a network address: the reply is addressed to it with a
// "To: " line that the editor never sees, also when the stored reply is
// edited again, which leaves out its signature block too.
void EditSessionsTest::networkAddressGoesWithTheReplyAndItsReEdit() {
  SessionReader reader;
  MessageSpec netmail;
  netmail.subject = "Netmail";
  netmail.text = "From: 1:234/56\nHi there.\n";
  QVERIFY(reader.WriteBbs({netmail}));
  // The editor keeps a copy of what it was given.
  QVERIFY(reader.Start(reader.Editor("cp \"$1\" \"$1.seen\"\necho Again >> \"$1\"\n")));
  Reply(reader.View());
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  const std::string seen = reader.TempFile(0) + ".seen";
  QVERIFY(ReadFileBytes(seen).find("Hi there.") != std::string::npos);
  QCOMPARE(ReadFileBytes(seen).find("1:234/56"), std::string::npos);

  std::optional<Index> index = ReadIndex(reader.bbs, kRepliesSelector);
  QVERIFY(index);
  MessageHeader h;
  const std::optional<std::string> first = ReadReply(reader.bbs, &*index, 0, h, "TESTBBS");
  QVERIFY(first);
  QVERIFY2(first->rfind("To: 1:234/56\n\n", 0) == 0, first->c_str());

  const std::unique_ptr<BbsEntry> bbs = LoadBbsEntry(reader.bbs);
  QVERIFY(bbs);
  QVERIFY(StartReEdit(*reader.Main(),
                      ShownMessage{bbs->directory, bbs->control, kReEditConference, 0, h, *first}));
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 2u, kEditorWait);
  const std::string edited = ReadFileBytes(seen);
  QVERIFY2(edited.find("Again") != std::string::npos, edited.c_str());
  QCOMPARE(edited.find("To: "), std::string::npos);
  QCOMPARE(edited.find(" ---"), std::string::npos);
  QCOMPARE(edited.find(GetString(kCutlineText)), std::string::npos);

  index = ReadIndex(reader.bbs, kRepliesSelector);
  QVERIFY(index);
  const std::optional<std::string> second = ReadReply(reader.bbs, &*index, 1, h, "TESTBBS");
  QVERIFY(second);
  QVERIFY2(second->rfind("To: 1:234/56\n\n", 0) == 0, second->c_str());
  QCOMPARE(QString::fromStdString(*second).count("Again"), 2);
  QCOMPARE(QString::fromStdString(*second).count(" ---\n"), 1);
}

void EditSessionsTest::replyQuotesTheTextAsShown_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("qwke");  // the packet is QWKE
  QTest::addColumn<bool>("utf8");  // HEADERS.DAT says the message is UTF-8
  QTest::addColumn<QString>("quoted");
  QTest::addColumn<QStringList>("hidden");
  QTest::addColumn<QByteArray>("address");
  QTest::newRow("plain") << QByteArray("Hello.\n") << false << false << " TS> Hello.\n"
                         << QStringList() << QByteArray();
  QTest::newRow("kludge lines")
      << QByteArray(
             "@MSGID: 1:2/3 0badcafe\n@VIA: 1:2/3 @20261220\n\x01PID: Door\n"
             "@REPLY: 1:2/4 0feedbee\n@TZ: c1a4\n\nHello.\n")
      << false << false << " TS> Hello.\n"
      << QStringList{"0badcafe", "PID", "0feedbee", "c1a4", "\u263A"} << QByteArray();
  QTest::newRow("QWKE lines") << QByteArray(
                                     "To: Everybody On This Board\nFrom: Test Sysop Himself\n"
                                     "Subject: A subject longer than its field\n\nHello.\n")
                              << true << false
                              // Header fields shorter than 25: the lines are no long fields
                              // but the writer's text, quoted as such.
                              << "In a message to ALL <01-11-26 12:00>, TEST SYSOP writes:\n\n"
                                 " TS> To: Everybody On This Board\n"
                                 " TS> From: Test Sysop Himself\n"
                                 " TS> Subject: A subject longer than its field\n"
                              << QStringList()
                              << QByteArray();
  QTest::newRow("UTF-8") << QByteArray(
                                "Caf\xC3\xA9 \xE2\x82\xAC"
                                "5\n")
                         << false << true << QStringLiteral(" TS> Caf\u00E9 \u20AC5\n")
                         << QStringList{"\u00C3"} << QByteArray();
  QTest::newRow("network address")
      << QByteArray("From: 1:234/56\nHi there.\n") << false << false << " TS> Hi there.\n"
      << QStringList{"1:234/56"} << QByteArray("1:234/56");
  QTest::newRow("network address, QWKE")
      << QByteArray("From: 1:234/56\nHi there.\n") << true << false
      << " TS> Hi there.\n"
      << QStringList{"1:234/56"} << QByteArray("1:234/56");
}

// A reply quotes what the reading window shows of the message answered,
// in the editor's character set (on a BBS that speaks UTF-8 the reply is
// UTF-8, with the characters the code page lacks); the network address
// still comes from the first line of the message as stored.
void EditSessionsTest::replyQuotesTheTextAsShown() {
  QFETCH(QByteArray, text);
  QFETCH(bool, qwke);
  QFETCH(bool, utf8);
  QFETCH(QString, quoted);
  QFETCH(QStringList, hidden);
  QFETCH(QByteArray, address);
  SessionReader reader;
  MessageSpec message;
  message.text = text.toStdString();
  std::vector<std::pair<std::string, std::string>> files;
  if (qwke) files.emplace_back("TOREADER.EXT", "");
  if (utf8) {
    packetgen::HeadersDatSection section;
    section.headerOffset = 128;  // the first message's header, after the packet's own block
    section.keys = {{"Utf8", "true"}};
    files.emplace_back("Headers.Dat", packetgen::HeadersDatText({section}));
  }
  QVERIFY(reader.WriteBbs({message}, files));
  QVERIFY(reader.Start(reader.Editor("cp \"$1\" \"$1.seen\"\necho Again >> \"$1\"\n")));
  Reply(reader.View());
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  const QString seen = QString::fromStdString(ReadFileBytes(reader.TempFile(0) + ".seen"));
  QVERIFY2(seen.contains(quoted), qPrintable(seen));
  for (const QString& line : hidden) QVERIFY2(!seen.contains(line), qPrintable(seen));

  std::optional<Index> index = ReadIndex(reader.bbs, kRepliesSelector);
  QVERIFY(index);
  MessageHeader h;
  const std::optional<std::string> stored = ReadReply(reader.bbs, &*index, 0, h, "TESTBBS");
  QVERIFY(stored);
  if (qwke && !address.isEmpty()) {
    // A QWKE BBS takes the address in the recipient: a "To:" line would
    // give it as the whole recipient's name.
    QCOMPARE(HeaderField(h, header::kTo, header::kNameWidth),
             ("TEST SYSOP@" + address.toStdString()).append(25 - 11 - address.size(), ' '));
    QVERIFY2(stored->rfind("To: ", 0) != 0, stored->c_str());
    return;
  }
  const std::string addressLine = "To: " + address.toStdString() + "\n\n";
  QCOMPARE(stored->rfind(address.isEmpty() ? "To: " : addressLine, 0) == 0, !address.isEmpty());
}

// The "Active Edit Sessions" window: its line, Switch To where the desktop
// cannot bring the editor forward, and its controls hidden while minimized.
void EditSessionsTest::replyTakesTheNamesAsShown_data() {
  QTest::addColumn<QByteArray>("headerFrom");
  QTest::addColumn<QByteArray>("sender");  // of HEADERS.DAT; empty: none
  QTest::addColumn<bool>("utf8");
  QTest::addColumn<QString>("attribution");
  QTest::addColumn<QByteArray>("storedTo");  // CP437
  // The door writes the header's 25 bytes of the UTF-8 name as they come.
  QTest::newRow("UTF-8 name") << QByteArray("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m")
                              << QByteArray("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m") << true
                              << QStringLiteral("Zo\u00EB \u00C5ngstr\u00F6m writes:\n\n Z\u00C5> ")
                              << QByteArray("Zo\x89 \x8Fngstr\x94m");
  QTest::newRow("long name") << QByteArray("Marguerite van der Hoeven")
                             << QByteArray("Marguerite van der Hoeven-Smithfield") << false
                             << QStringLiteral("Marguerite van der Hoeven-Smithfield writes:\n\n Mv> ")
                             << QByteArray("Marguerite van der Hoeven");
}

// A reply's attribution, quote prefix and recipient are the names the
// reading window shows (HEADERS.DAT over the header), converted character
// by character into the code page.
void EditSessionsTest::replyTakesTheNamesAsShown() {
  QFETCH(QByteArray, headerFrom);
  QFETCH(QByteArray, sender);
  QFETCH(bool, utf8);
  QFETCH(QString, attribution);
  QFETCH(QByteArray, storedTo);
  SessionReader reader;
  MessageSpec message;
  message.from = headerFrom.toStdString();
  message.text = "Hello.\n";
  packetgen::HeadersDatSection section;
  section.headerOffset = 128;
  section.keys = {{"Sender", sender.toStdString()}};
  if (utf8) section.keys.emplace_back("Utf8", "true");
  QVERIFY(reader.WriteBbs({message}, {{"Headers.Dat", packetgen::HeadersDatText({section})}}));
  QVERIFY(reader.Start(reader.Editor("cp \"$1\" \"$1.seen\"\necho Again >> \"$1\"\n")));
  Reply(reader.View());
  QTRY_COMPARE_WITH_TIMEOUT(reader.RepliesRow(), 1u, kEditorWait);
  const QString seen = QString::fromStdString(ReadFileBytes(reader.TempFile(0) + ".seen"));
  QVERIFY2(seen.contains(attribution), qPrintable(seen));
  std::optional<Index> index = ReadIndex(reader.bbs, kRepliesSelector);
  QVERIFY(index);
  MessageHeader h;
  QVERIFY(ReadReply(reader.bbs, &*index, 0, h, "TESTBBS"));
  QCOMPARE(QByteArray::fromStdString(Trimmed(HeaderField(h, header::kTo, header::kNameWidth))),
           storedTo);
}

void EditSessionsTest::sessionsWindowSwitchesAndFollowsItsFrame() {
  SessionReader reader;
  MessageSpec first;
  first.subject = "First";
  QVERIFY(reader.WriteBbs({first}));
  QVERIFY(reader.Start(reader.Editor(kWaitingEditor)));
  Hold hold(reader.TempFile(0));
  Reply(reader.View());
  ActiveEditSessionsDialog* dialog = reader.Sessions();
  QVERIFY(dialog);
  QCOMPARE(dialog->objectName(), QStringLiteral("editSessionsWindow"));
  QCOMPARE(dialog->List()->item(0)->text(),
           QStringLiteral("Reply Msg    0, Conf    0, to %1 about \"%2\"")
               .arg(QStringLiteral("TEST SYSOP"), -25)
               .arg(QStringLiteral("First"), -25));
  QWidget* frame = FrameOf(dialog);
  QVERIFY(frame->isMinimized());
  QVERIFY(!dialog->List()->isVisible());

  frame->showNormal();
  QVERIFY(dialog->List()->isVisible());
  NamedButton(dialog, "switchButton")->click();
  QCOMPARE(reader.boxes.texts.last(),
           QStringLiteral("The editor is still open, but cannot be brought to the front: this "
                          "desktop gives no way to activate another program's window  \n"
                          "Session ID: %1")
               .arg(RunningEditSessions(*reader.Main()).front()->id));
  QCOMPARE(reader.boxes.captions.last(), StringText(kErrorCaption));

  // Its Help shows its own panel.
  NamedButton(dialog, "helpButton")->click();
  QVERIFY(CurrentHelpInstance() && CurrentHelpInstance()->Window());
  QCOMPARE(CurrentHelpInstance()->Window()->Browser()->source().fileName(),
           QStringLiteral("active-edit-sessions.html"));

  // The user cannot close it, and its title bar offers no close button
  // that would do nothing; it follows the fonts when they change.
  QVERIFY(!frame->close());
  QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
  QVERIFY(!TitleBarHasCloseButton(frame));
  QVERIFY(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  QCOMPARE(reader.Sessions(), dialog);
  Options().listBoxFont = "17.Helv";
  LookChanges::Instance().PostFontsChanged();
  QTRY_COMPARE(dialog->List()->font().pointSize(), 17);

  BbsEditSessionRequest request{reader.bbs};
  QVERIFY(Send(dialog, request));
  QVERIFY(request.running);
  request = BbsEditSessionRequest{"OTHERBBS"};
  Send(dialog, request);
  QVERIFY(!request.running);

  QVERIFY(hold.Release(kAnswer));
  QTRY_VERIFY_WITH_TIMEOUT(!reader.Sessions(), kEditorWait);
}

}  // namespace tavro

QTEST_MAIN(tavro::EditSessionsTest)
#include "edit_sessions_qtest.moc"
