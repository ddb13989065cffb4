// The envelope on the offscreen platform: its cancel paths, the refusals of
// the New Message use, the limits of its fields, the ReEdit use's buttons,
// the taglines it proposes and what may be dropped on it.
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <memory>

#include "reader/addressbook/windows/address_drag.h"
#include "reader/compose/taglines.h"
#include "reader/compose/windows/envelope_dialog.h"
#include "reader/settings/program_options.h"
#include "tests/compose/envelope_test_support.h"
#include "tests/support/named_widgets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

ControlInfo Conferences() { return testsupport::ConferenceTable({0, 7}); }

void Put(MessageHeader& h, std::size_t offset, const char* text) {
  std::memcpy(h.bytes + offset, text, std::strlen(text));
}

// A session of `use` on a BBS directory in `dir`: a reply to JOE SMITH's
// "Spring" in conference 7, a new message, or a stored reply to him.
EditSession Session(EnvelopeUse use, const testsupport::TempDir& dir) {
  EditSession session;
  session.directory = dir.Path();
  session.control = Conferences();
  std::memset(session.header.bytes, ' ', kBlockSize);
  if (use == EnvelopeUse::NewMessage) {
    session.kind = EditKind::NewMessage;
    session.conference = 2;
    return session;
  }
  session.kind = use == EnvelopeUse::Reply ? EditKind::Reply : EditKind::ReEdit;
  Put(session.header, header::kTo, use == EnvelopeUse::Reply ? "TEST USER" : "JOE SMITH");
  Put(session.header, header::kFrom, use == EnvelopeUse::Reply ? "JOE SMITH" : "Test User");
  Put(session.header, header::kSubject, "Spring");
  testsupport::SetHeaderConference(session.header, 7);
  return session;
}

// Typed one character after another, whatever the keyboard could type.
void Type(QWidget* field, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
  }
}

// A drag that enters `target` and drops `data` there, as a drag from
// another window does; whether the drop was taken.
bool DropOn(QWidget* target, const QMimeData& data) {
  const QPoint at(5, 5);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

std::string Field(const EditSession& session, std::size_t offset) {
  std::string field = HeaderField(session.header, offset, header::kNameWidth);
  return field.erase(field.find_last_not_of(' ') + 1);
}

}  // namespace

class EnvelopeDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_ = std::make_unique<TestHome>();
    dir_ = std::make_unique<testsupport::TempDir>();
    taglines_ = std::make_unique<TaglineList>(dir_->Path());
  }
  void cleanup() {
    taglines_.reset();
    dir_.reset();
    home_.reset();
  }

  void cancelPaths_data() {
    QTest::addColumn<int>("use");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closed");
    QTest::newRow("reply, No keeps it open")
        << int(EnvelopeUse::Reply) << int(QMessageBox::No) << 1 << false;
    QTest::newRow("reply, Yes throws it away")
        << int(EnvelopeUse::Reply) << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("new message, at once")
        << int(EnvelopeUse::NewMessage) << int(QMessageBox::No) << 0 << true;
    QTest::newRow("re-edit, at once")
        << int(EnvelopeUse::ReEdit) << int(QMessageBox::No) << 0 << true;
  }
  void cancelPaths() {
    QFETCH(int, use);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, closed);
    MessageBoxDriver boxes(static_cast<QMessageBox::StandardButton>(answer));
    EditSession session = Session(static_cast<EnvelopeUse>(use), *dir_);
    const MessageHeader before = session.header;
    EnvelopeDialog dialog(nullptr, static_cast<EnvelopeUse>(use), session, *taglines_, 25);
    dialog.show();
    NamedButton(&dialog, "cancelButton")->click();
    QCOMPARE(boxes.texts.size(), questions);
    if (questions) {
      QCOMPARE(boxes.texts.first(),
               QStringLiteral("You are about to discard this message. Is this OK?"));
      QCOMPARE(boxes.captions.first(), QStringLiteral("Caution!"));
      QCOMPARE(boxes.defaults.first(), QMessageBox::No);
    }
    QCOMPARE(dialog.isVisible(), !closed);
    if (closed) QCOMPARE(dialog.result(), EnvelopeDialog::kCancelled);
    QCOMPARE(std::memcmp(before.bytes, session.header.bytes, kBlockSize), 0);
  }

  // An empty recipient is refused before an empty subject is looked at.
  void newMessageRefusals() {
    MessageBoxDriver boxes;
    EditSession session = Session(EnvelopeUse::NewMessage, *dir_);
    EnvelopeDialog dialog(nullptr, EnvelopeUse::NewMessage, session, *taglines_, 25);
    dialog.show();
    auto* recipient = Named<QComboBox>(&dialog, "recipientBox");
    auto* subject = Named<QLineEdit>(&dialog, "subjectField");
    QCOMPARE(recipient->count(), 0);
    QCOMPARE(Named<QComboBox>(&dialog, "conferenceBox")->currentText(), QStringLiteral("7/Conf7"));
    QPushButton* ok = NamedButton(&dialog, "okButton");
    ok->click();
    recipient->setEditText(QStringLiteral("Sysop"));
    ok->click();
    QCOMPARE(boxes.texts, (QStringList{QStringLiteral("You must supply a receiver name!"),
                                       QStringLiteral("You must supply a Subject!")}));
    QCOMPARE(boxes.captions, (QStringList{QStringLiteral("Notice!"), QStringLiteral("Notice!")}));
    QVERIFY(dialog.isVisible());
    subject->setText(QStringLiteral("Hello"));
    Named<QCheckBox>(&dialog, "privateBox")->setChecked(true);
    ok->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), EnvelopeDialog::kConfirmed);
    QCOMPARE(session.header.bytes[header::kStatus], '*');
    QCOMPARE(Field(session, header::kFrom), std::string("Sysop"));
    QCOMPARE(Field(session, header::kTo), std::string("Test User"));
    QCOMPARE(Field(session, header::kSubject), std::string("Hello"));
    QCOMPARE(HeaderConference(session.header), 7);
  }

  // Typed text is held to CP437 as it is typed: 25 characters, or 60 for a
  // QWKE BBS, and "?" for what the code page lacks.
  void fieldLimits_data() {
    QTest::addColumn<bool>("qwke");
    QTest::addColumn<int>("length");
    QTest::newRow("QWK") << false << 25;
    QTest::newRow("QWKE") << true << 60;
  }
  void fieldLimits() {
    QFETCH(bool, qwke);
    QFETCH(int, length);
    if (qwke) QVERIFY(dir_->Write("TOREADER.EXT", ""));
    const std::size_t fieldLength = EnvelopeFieldLength(dir_->Path());
    QCOMPARE(int(fieldLength), length);
    EditSession session = Session(EnvelopeUse::Reply, *dir_);
    EnvelopeDialog dialog(nullptr, EnvelopeUse::Reply, session, *taglines_, fieldLength);
    dialog.show();
    auto* subject = Named<QLineEdit>(&dialog, "subjectField");
    subject->clear();
    Type(subject, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                    "e \xE2\x82\xAC ") +
                      QString(80, QLatin1Char('x')));
    const QString expected = QString::fromUtf8(
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e ? ") +
                             QString(length - 8, QLatin1Char('x'));
    QCOMPARE(subject->text(), expected);
    auto* recipient = Named<QComboBox>(&dialog, "recipientBox");
    recipient->clearEditText();
    Type(recipient->lineEdit(), QString(80, QLatin1Char('y')));
    QCOMPARE(recipient->currentText().size(), length);
    auto* net = Named<QLineEdit>(&dialog, "netField");
    Type(net, QString(40, QLatin1Char('1')));
    QCOMPARE(net->text().size(), 31);
    NamedButton(&dialog, "okButton")->click();
    QCOMPARE(dialog.result(), EnvelopeDialog::kConfirmed);
    QCOMPARE(Field(session, header::kSubject), std::string("Gr\x81\xE1"
                                                           "e ? ") +
                                                   std::string(25 - 8, 'x'));
    QCOMPARE(session.longSubject.size(), qwke ? std::size_t(60) : std::size_t(0));
    QCOMPARE(session.longFrom, qwke ? std::string(60, 'y') : std::string());
    QCOMPARE(session.networkAddress, std::string(31, '1'));
  }

  // "~Edit" stands before "~Help" in the ReEdit use only, and ends it with
  // its own result.
  void reEditButtons() {
    for (const EnvelopeUse use : {EnvelopeUse::Reply, EnvelopeUse::ReEdit}) {
      EditSession session = Session(use, *dir_);
      EnvelopeDialog dialog(nullptr, use, session, *taglines_, 25);
      dialog.show();
      QPushButton* edit = NamedButton(&dialog, "editButton");
      QCOMPARE(edit->isVisible(), use == EnvelopeUse::ReEdit);
      if (use != EnvelopeUse::ReEdit) continue;
      QVERIFY(edit->x() < NamedButton(&dialog, "helpButton")->x());
      auto* recipient = Named<QComboBox>(&dialog, "recipientBox");
      QCOMPARE(recipient->currentText(), QStringLiteral("JOE SMITH"));
      QCOMPARE(recipient->count(), 0);
      recipient->setEditText(QStringLiteral("Sysop"));
      edit->click();
      QCOMPARE(dialog.result(), EnvelopeDialog::kEditAgain);
      QCOMPARE(Field(session, header::kTo), std::string("Sysop"));
      QCOMPARE(Field(session, header::kFrom), std::string("Test User"));
    }
  }

  // Taglines in turn: choosing the last one proposes the first one next;
  // a session's own tagline is shown rather than the current one.
  void taglines() {
    QVERIFY(dir_->Write("TagLines.txt", "First\n\nSecond\nThird\n"));
    taglines_->StartTaglineLoad("none", Options());
    EditSession session = Session(EnvelopeUse::Reply, *dir_);
    {
      EnvelopeDialog dialog(nullptr, EnvelopeUse::Reply, session, *taglines_, 25);
      auto* box = Named<QComboBox>(&dialog, "taglineBox");
      QVERIFY(box->isEnabled());
      QCOMPARE(box->count(), 3);
      QCOMPARE(box->currentText(), QStringLiteral("First"));
      box->setCurrentIndex(2);
      emit box->activated(2);
      NamedButton(&dialog, "okButton")->click();
    }
    QCOMPARE(session.tagline, std::optional<std::string>("Third"));
    QCOMPARE(int(taglines_->WaitTaglines().current), 0);
    {
      EnvelopeDialog dialog(nullptr, EnvelopeUse::Reply, session, *taglines_, 25);
      QCOMPARE(Named<QComboBox>(&dialog, "taglineBox")->currentText(), QStringLiteral("Third"));
    }
    Options().preferences.useTaglines = false;
    EnvelopeDialog dialog(nullptr, EnvelopeUse::Reply, session, *taglines_, 25);
    QVERIFY(!Named<QComboBox>(&dialog, "taglineBox")->isEnabled());
    NamedButton(&dialog, "okButton")->click();
    QCOMPARE(session.tagline, std::nullopt);
  }

  // An address-book entry dropped anywhere fills what it carries; plain
  // text counts only on the recipient; anything else is refused.
  void drops_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("part");  // -1: plain text, -2: neither
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("net");
    const QString name = QStringLiteral("Jane Doe");
    const QString net = QStringLiteral("1:234/56");
    const QString old = QStringLiteral("9:9/9");
    const int whole = int(AddressDragPart::Whole);
    QTest::newRow("whole entry on the subject")
        << "subjectField" << whole << net << true << name << net;
    QTest::newRow("whole entry on the frame") << "" << whole << net << true << name << net;
    QTest::newRow("entry without address keeps the net")
        << "netField" << whole << QString() << true << name << old;
    QTest::newRow("name only") << "recipientBox" << int(AddressDragPart::NameOnly) << net << true
                               << name << old;
    QTest::newRow("address only") << "taglineBox" << int(AddressDragPart::AddressOnly) << net
                                  << true << QStringLiteral("JOE SMITH") << net;
    QTest::newRow("text on the recipient") << "recipientBox" << -1 << net << true << name << old;
    QTest::newRow("text elsewhere is not an entry")
        << "" << -1 << net << false << QStringLiteral("JOE SMITH") << old;
    QTest::newRow("other data") << "recipientBox" << -2 << net << false
                                << QStringLiteral("JOE SMITH") << old;
  }
  void drops() {
    QFETCH(QString, target);
    QFETCH(int, part);
    QFETCH(QString, address);
    QFETCH(bool, taken);
    QFETCH(QString, recipient);
    QFETCH(QString, net);
    EditSession session = Session(EnvelopeUse::Reply, *dir_);
    session.networkAddress = "9:9/9";
    EnvelopeDialog dialog(nullptr, EnvelopeUse::Reply, session, *taglines_, 25);
    dialog.show();
    std::unique_ptr<QMimeData> data;
    if (part >= 0) {
      data.reset(EncodeAddressDrag(MakeAddressDrag(static_cast<AddressDragPart>(part),
                                                   QStringLiteral("Jane Doe"), address)));
    } else {
      data = std::make_unique<QMimeData>();
      if (part == -1) data->setText(QStringLiteral("  Jane Doe\nsecond line"));
      if (part == -2) data->setData(QStringLiteral("image/png"), QByteArray("png"));
    }
    QWidget* on = target.isEmpty() ? &dialog : Named<QWidget>(&dialog, target.toLatin1().data());
    if (auto* box = qobject_cast<QComboBox*>(on); box && box->isEditable()) on = box->lineEdit();
    QCOMPARE(DropOn(on, *data), taken);
    QCOMPARE(Named<QComboBox>(&dialog, "recipientBox")->currentText(), recipient);
    QCOMPARE(Named<QLineEdit>(&dialog, "netField")->text(), net);
  }

 private:
  std::unique_ptr<TestHome> home_;
  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<TaglineList> taglines_;
};

}  // namespace tavro

QTEST_MAIN(tavro::EnvelopeDialogTest)
#include "envelope_dialog_qtest.moc"
