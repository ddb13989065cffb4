// The reading window on packets of today's BBSes: whole fields and their
// character set, hidden kludge lines and their key, ANSI texts in colour
// and their raw text by key, whole conference names, and the thread order
// from the sort dialog.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cstdio>
#include <functional>

#include "reader/browse/bbs_entry.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/reading_window_factory.h"
#include "reader/reading/windows/sort_options_dialog.h"
#include "reader/settings/settings_io.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using Field = ReadingWindow::HeaderField;
using Command = ReadingWindow::Command;

constexpr const char* kBbsDirectory = "TESTBBS";
const QString kUtf8Subject = QStringLiteral("Grüße aus Köln, und schönes Wochenende");
const char* const kLongSender = "Marguerite van der Hoeven-Castellano";
const char* const kLongConference = "Programming Talk and Tinkering";

MessageSpec Message(const std::string& subject, const std::string& text) {
  MessageSpec spec;
  spec.subject = subject;
  spec.text = text;
  return spec;
}

std::string SectionName(std::int32_t block) {
  char name[32];
  std::snprintf(name, sizeof name, "[%x]\n", static_cast<unsigned>(block) * 128u);
  return name;
}

// The reader with the BBS of `packet` (or of an unpacked fixture) and its
// conference list.
struct Reader : StartedReader {
  std::unique_ptr<BbsEntry> bbs;
  ConferenceList* list = nullptr;

  bool Load() {
    bbs = LoadBbsEntry(kBbsDirectory);
    if (!bbs) return false;
    list = ConferenceList::Open(*Main(), *bbs, &OpenReadingWindow);
    return list != nullptr;
  }
  bool Write(const PacketBuilder& packet) {
    QDir().mkpath(kBbsDirectory);
    return packet.WriteDirectory(kBbsDirectory) && Load();
  }
  bool Unpack(const char* fixture) {
    QDir().mkpath(kBbsDirectory);
    return testsupport::RunProgram({"unzip", "-oqC", fixture, "-d", kBbsDirectory}) == 0 && Load();
  }
  // The reading window of the conference's row, opened as View opens it.
  ReadingWindow* View(ConferenceSelector selector) const {
    ConferenceListModel* model = list->Model();
    const int row = model->PositionOfSelector(selector);
    list->Container()->setCurrentIndex(model->index(row, 0));
    NamedButton(list, "viewButton")->click();
    return qobject_cast<ReadingWindow*>(model->Reader(row));
  }
};

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
}

QString Shown(ReadingWindow* window) { return window->TextArea()->toPlainText(); }

// The character format at the first place the text area shows `text`.
QTextCharFormat FormatOf(ReadingWindow* window, const QString& text) {
  QTextCursor found = window->TextArea()->document()->find(text);
  if (found.isNull()) return QTextCharFormat();
  QTextCursor at(window->TextArea()->document());
  at.setPosition(found.selectionStart() + 1);
  return at.charFormat();
}

// Runs `answer` on the next modal dialog, then lets it end.
void OnModal(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
}

}  // namespace

class ModernReadingTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeFieldsCharacterSetAndKludgeLines();
  void wholeConferenceNamesInTheListAndTitles();
  void ansiFixtureInColourAndRawByKey();
  void brokenEscapeShowsAsText();
  void attributeCodesInColourAndRawByKey();
  void characterSetOfTheKludgeLine();
  void qwkeLinesThatGiveNoWholeFieldAreText();
  void threadSortAndNextFollowsIt();
};

void ModernReadingTest::wholeFieldsCharacterSetAndKludgeLines() {
  Reader reader;
  PacketBuilder packet;
  MessageSpec first = Message(
      "Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln, und sch\xc3\xb6nes Wochenende",
      "@MSGID: <1@lakeside>\n\x01PID: Door 1.0\nSch\xc3\xb6n, dich zu sehen.\n");
  first.from = kLongSender;
  const std::int32_t block = packet.Add(first);
  const std::string longSubject = "A subject longer than the header has room for";
  packet.Add(Message(longSubject, "Subject: " + longSubject + "\n\nThe second text.\n"));
  packet.AddFile("Headers.Dat", SectionName(block) + "Utf8: true\nSender: " + kLongSender +
                                    "\nSubject: " + first.subject + "\n");
  packet.AddFile("TOREADER.EXT", "ALIAS TEST USER\r\n");
  QVERIFY(reader.Write(packet));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);

  QCOMPARE(window->Field(Field::Sender)->text(), QString::fromLatin1(kLongSender));
  QCOMPARE(window->Field(Field::Subject)->text(), kUtf8Subject);
  QCOMPARE(Shown(window), QStringLiteral("Schön, dich zu sehen.\n"));

  Press(window->TextArea(), Qt::Key_K, Qt::ControlModifier);
  QVERIFY(window->TextPresenter().ShowsKludgeLines());
  QCOMPARE(Shown(window),
           QStringLiteral("@MSGID: <1@lakeside>\n☺PID: Door 1.0\nSchön, dich zu sehen.\n"));
  // The choice stays for the next message: a QWKE line is a kludge line too.
  window->Button(Command::Next)->click();
  QCOMPARE(window->Field(Field::Subject)->text(), QString::fromStdString(longSubject));
  QVERIFY(Shown(window).startsWith(QStringLiteral("Subject: A subject longer")));
  Press(window->Button(Command::Next), Qt::Key_K, Qt::ControlModifier);
  QCOMPARE(Shown(window), QStringLiteral("The second text.\n"));
  reader.list->close();
}

void ModernReadingTest::wholeConferenceNamesInTheListAndTitles() {
  Reader reader;
  PacketBuilder packet;
  packet.Control().conferences = {{0, "Main Board"}, {7, kLongConference}};
  MessageSpec message = Message("In conference 7", "Text\n");
  message.conference = 7;
  packet.Add(message);
  QVERIFY(reader.Write(packet));
  ConferenceListModel* model = reader.list->Model();
  const int row = model->PositionOfSelector(7);
  QCOMPARE(model->index(row, 0).data().toString(),
           QStringLiteral("7 ") + QString::fromLatin1(kLongConference));
  ReadingWindow* window = reader.View(7);
  QVERIFY(window);
  QCOMPARE(window->windowTitle(),
           QStringLiteral("TESTBBS: ") + QString::fromLatin1(kLongConference));
  OnModal([](QWidget* modal) {
    QVERIFY(modal);
    QCOMPARE(modal->windowTitle(), QStringLiteral("TESTBBS: Programming Talk and Tinkering "
                                                  "Sorting Options"));
    NamedButton(modal, "cancelButton")->click();
  });
  window->Button(Command::Sort)->click();
  reader.list->close();
}

void ModernReadingTest::ansiFixtureInColourAndRawByKey() {
  Reader reader;
  QVERIFY(reader.Unpack(TAVRO_FIXTURE_DIR "/ANSI_DEMO.QWK"));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  QVERIFY(window->TextPresenter().ShowsRendered());
  QCOMPARE(window->TextArea()->document()->blockCount(), 3);
  QVERIFY(Shown(window).startsWith(QStringLiteral("Green and Red inside message body.")));
  struct Run {
    const char* text;
    QRgb foreground;
  };
  const Run runs[] = {{"Green", 0x00AA00},
                      {"Red", 0xAA0000},
                      {" and", 0xAAAAAA},
                      {"Bold-ish", 0xFFFFFF},
                      {"Second line.", 0xAAAAAA}};
  for (const Run& run : runs) {
    const QTextCharFormat format = FormatOf(window, QString::fromLatin1(run.text));
    QCOMPARE(format.foreground().color().rgb() & 0xFFFFFF, run.foreground);
    QCOMPARE(format.background().color().rgb() & 0xFFFFFF, QRgb(0x000000));
    QVERIFY(format.font().fixedPitch() || KeepsColumns(format.font()));
  }

  Press(window->TextArea(), Qt::Key_T, Qt::ControlModifier);
  QVERIFY(!window->TextPresenter().ShowsRendered());
  QVERIFY(Shown(window).startsWith(QStringLiteral("←[32mGreen←[0m and ←[31mRed")));
  QVERIFY(!FormatOf(window, QStringLiteral("Green")).hasProperty(QTextFormat::ForegroundBrush));
  Press(window->TextArea(), Qt::Key_T, Qt::ControlModifier);
  QVERIFY(window->TextPresenter().ShowsRendered());
  QCOMPARE(FormatOf(window, QStringLiteral("Red")).foreground().color().rgb() & 0xFFFFFF,
           QRgb(0xAA0000));
  reader.list->close();
}

void ModernReadingTest::brokenEscapeShowsAsText() {
  Reader reader;
  PacketBuilder packet;
  // An escape whose sequence never ends, and one cut by the end of the text.
  packet.Add(Message("Endless", "Before \x1b[31;" + std::string(300, '1') + " after\n"));
  packet.Add(Message("Cut", "Text then \x1b[3"));
  QVERIFY(reader.Write(packet));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  for (const char* shown : {"Before \x1b[31;111", "Text then \x1b[3"}) {
    QVERIFY(!window->TextPresenter().ShowsRendered());
    QVERIFY2(Shown(window).startsWith(QString::fromLatin1(shown)), qPrintable(Shown(window)));
    window->Button(Command::Next)->click();
  }
  reader.list->close();
}

void ModernReadingTest::attributeCodesInColourAndRawByKey() {
  Reader reader;
  PacketBuilder packet;
  packet.Add(Message("Colours",
                     "\x01HBright \x01Rred\x01N, \x01"
                     "4on blue\x01N and "
                     "\x01[plain\nSecond line\n"));
  QVERIFY(reader.Write(packet));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  QVERIFY(window->TextPresenter().ShowsRendered());
  QCOMPARE(Shown(window), QStringLiteral("Bright red, on blue and plain\nSecond line\n"));
  struct Run {
    const char* text;
    QRgb foreground;
    QRgb background;
  };
  const Run runs[] = {{"Bright", 0xFFFFFF, 0x000000},
                      {"red", 0xFF5555, 0x000000},
                      {"on blue", 0xAAAAAA, 0x0000AA},
                      {"plain", 0xAAAAAA, 0x000000}};
  for (const Run& run : runs) {
    const QTextCharFormat format = FormatOf(window, QString::fromLatin1(run.text));
    QCOMPARE(format.foreground().color().rgb() & 0xFFFFFF, run.foreground);
    QCOMPARE(format.background().color().rgb() & 0xFFFFFF, run.background);
  }
  // The key that shows an ANSI text raw shows the codes as the code page
  // draws 0x01.
  Press(window->TextArea(), Qt::Key_T, Qt::ControlModifier);
  QVERIFY(!window->TextPresenter().ShowsRendered());
  QVERIFY(Shown(window).startsWith(QStringLiteral("☺HBright ☺Rred☺N, ☺4on blue")));
  Press(window->TextArea(), Qt::Key_T, Qt::ControlModifier);
  QVERIFY(window->TextPresenter().ShowsRendered());
  reader.list->close();
}

void ModernReadingTest::characterSetOfTheKludgeLine() {
  Reader reader;
  PacketBuilder packet;
  MessageSpec cp850 = Message("Nachricht \x9B",
                              "\x01"
                              "CHRS: CP850 2\n\x9B \xD2 \x82\n");
  cp850.from = "J\x9Brgen";
  packet.Add(cp850);
  packet.Add(Message("Latin",
                     "\x01"
                     "CHARSET: LATIN-1\nK\xF6ln\n"));
  packet.Add(Message("Plain",
                     "\x01"
                     "CHRS: IBMPC 2\n\x9B \x02\n"));
  QVERIFY(reader.Write(packet));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  QCOMPARE(Shown(window), QStringLiteral("ø Ê é\n"));
  QCOMPARE(window->Field(Field::Sender)->text(), QStringLiteral("Jørgen"));
  QCOMPARE(window->Field(Field::Subject)->text(), QStringLiteral("Nachricht ø"));
  Press(window->TextArea(), Qt::Key_K, Qt::ControlModifier);
  QCOMPARE(Shown(window), QStringLiteral("☺CHRS: CP850 2\nø Ê é\n"));
  Press(window->TextArea(), Qt::Key_K, Qt::ControlModifier);
  window->Button(Command::Next)->click();
  QCOMPARE(Shown(window), QStringLiteral("Köln\n"));
  window->Button(Command::Next)->click();
  QCOMPARE(Shown(window), QStringLiteral("¢ ☻\n"));
  QCOMPARE(window->Field(Field::Subject)->text(), QStringLiteral("Plain"));
  reader.list->close();
}

// In a QWKE packet a "To:" or "From:" line is a long field only where the
// header's field is full and begins it; any other is the writer's text,
// and a network address names the sender beside the header's name.
void ModernReadingTest::qwkeLinesThatGiveNoWholeFieldAreText() {
  Reader reader;
  PacketBuilder packet;
  packet.Add(Message("Picnic", "To: all members of the club,\nsee you on Sunday.\n"));
  MessageSpec netmail = Message("Netmail", "From: 1:14/931.7\n@MSGID: 1:14/931.7 1\nHello.\n");
  netmail.from = "Pat Quinn";
  packet.Add(netmail);
  packet.AddFile("TOREADER.EXT", "ALIAS TEST USER\r\n");
  QVERIFY(reader.Write(packet));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  QCOMPARE(window->Field(Field::Receiver)->text(), QStringLiteral("ALL"));
  QCOMPARE(Shown(window), QStringLiteral("To: all members of the club,\nsee you on Sunday.\n"));
  window->Button(Command::Next)->click();
  QCOMPARE(window->Field(Field::Sender)->text(), QStringLiteral("Pat Quinn (1:14/931.7)"));
  QVERIFY2(Shown(window).startsWith(QStringLiteral("From: 1:14/931.7\n")),
           qPrintable(Shown(window)));
  reader.list->close();
}

void ModernReadingTest::threadSortAndNextFollowsIt() {
  Reader reader;
  PacketBuilder packet;
  packet.Add(Message("Picnic", "@MSGID: <1@lakeside>\nWho comes?\n"));
  packet.Add(Message("Upload ratios", "@MSGID: <2@lakeside>\nToo low.\n"));
  packet.Add(Message("Re: Picnic", "@MSGID: <3@lakeside>\n@REPLY: <1@lakeside>\nI do.\n"));
  packet.Add(Message("Re: Picnic", "@MSGID: <4@lakeside>\n@REPLY: <3@lakeside>\nMe too.\n"));
  QVERIFY(reader.Write(packet));
  ReadingWindow* window = reader.View(0);
  QVERIFY(window);
  OnModal([](QWidget* modal) {
    auto* dialog = qobject_cast<SortOptionsDialog*>(modal);
    QVERIFY(dialog);
    QVERIFY(dialog->KeyButton(0, kSortThread));
    QCOMPARE(dialog->KeyButton(0, kSortThread)->text(), QStringLiteral("Thread"));
    // A key of the primary level alone.
    QVERIFY(!dialog->KeyButton(1, kSortThread));
    QVERIFY(!dialog->KeyButton(2, kSortThread));
    dialog->KeyButton(0, kSortThread)->click();
    NamedButton(dialog, "okButton")->click();
  });
  window->Button(Command::Sort)->click();
  QStringList texts;
  for (int step = 0; step < 4; ++step) {
    texts << Shown(window).trimmed();
    if (step < 3) window->Button(Command::Next)->click();
  }
  QCOMPARE(texts, (QStringList{"Who comes?", "I do.", "Me too.", "Too low."}));
  QCOMPARE(window->State().threadDepth, (std::vector<std::uint16_t>{0, 1, 2, 0}));
  SortOrder stored = {};
  QVERIFY(LoadSortInfo("TESTBBS", 0, stored));
  QCOMPARE(stored.key[0], kSortThread);
  reader.list->close();
}

}  // namespace tavro

QTEST_MAIN(tavro::ModernReadingTest)
#include "modern_reading_qtest.moc"
