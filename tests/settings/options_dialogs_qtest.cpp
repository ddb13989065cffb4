#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "reader/app/reader_startup.h"
#include "reader/app/window_wiring.h"
#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/browse/windows/bbs_windows.h"
#include "reader/browse/windows/conference_list.h"
#include "reader/browse/windows/conference_list_model.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/settings/option_checks.h"
#include "reader/settings/settings_io.h"
#include "reader/settings/windows/color_setup_dialog.h"
#include "reader/settings/windows/editor_setup_dialog.h"
#include "reader/settings/windows/font_dialog.h"
#include "reader/settings/windows/more_preferences_dialog.h"
#include "reader/settings/windows/paths_dialog.h"
#include "reader/settings/windows/preferences_dialog.h"
#include "reader/settings/windows/product_information_dialog.h"
#include "reader/shell/windows/main_window.h"
#include "reader/unpack/archivers.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/fonts.h"
#include "tests/settings/options_description.h"
#include "tests/support/named_widgets.h"
#include "tests/support/packet_builder.h"
#include "tests/support/window_test_support.h"

namespace tavro {
namespace {

constexpr const char* kScript = "#!/bin/sh\nexit 0\n";

// The reader in a fresh home whose profile a test may write first, with a
// program "packer" of its own that every archiver field names.
struct Reader {
  TestHome home;
  MessageBoxDriver boxes;
  std::unique_ptr<ReaderSession> session;

  Reader() {
    QDir().mkpath(home.Path() + "/bin");
    QFile script(home.Path() + "/bin/packer");
    if (script.open(QIODevice::WriteOnly)) script.write(kScript);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  std::string Packer() const { return home.Path().toStdString() + "/bin/packer"; }
  std::string InHome(const char* name) const { return home.Path().toStdString() + "/" + name; }

  // The profile the next start reads: the defaults, the archivers named
  // as the packer, and what `change` makes of them.
  void WriteProfile(const std::function<void(ProgramOptions&)>& change = nullptr) {
    ProgramOptions options = DefaultProgramOptions();
    for (std::size_t field = kZipField; field < kPathFieldCount; ++field) {
      options.*PathSetting(PathField(field)) = Packer();
    }
    if (change) change(options);
    options.profilePath = ProfilePath(home.ProgramPath());
    Options() = options;
    QVERIFY(SaveProgramOptions());
    Options() = DefaultProgramOptions();
  }

  void Start() { session = StartReader({}, WireReaderWindows); }
  MainWindow* Main() const { return session->mainWindow.get(); }

  // The reading window of conference 0 of the BBS "TESTBBS", opened as the
  // user opens it; the BBS is written before the start.
  ReadingWindow* OpenReadingWindow() {
    auto* bbs = qobject_cast<BbsList*>(Main()->BbsListWindow());
    if (!bbs || bbs->Model()->rowCount() != 1) return nullptr;
    bbs->Container()->setCurrentIndex(bbs->Model()->index(0, 0));
    NamedButton(bbs, "openButton")->click();
    ConferenceList* list = BbsWindows::Instance().ConferenceListOf(*bbs->Model()->Entry(0));
    if (!list) return nullptr;
    ConferenceListModel* model = list->Model();
    const int row = model->PositionOfSelector(0);
    list->Container()->setCurrentIndex(model->index(row, 0));
    NamedButton(list, "viewButton")->click();
    return qobject_cast<ReadingWindow*>(model->Reader(row));
  }
  bool WriteBbs() {
    testsupport::PacketBuilder packet;
    testsupport::MessageSpec message;
    message.subject = "Colours";
    packet.Add(message);
    const QString directory = home.Path() + "/TESTBBS";
    return QDir().mkpath(directory) && packet.WriteDirectory(directory.toStdString());
  }
};

// Runs `act` on the modal dialog `command` opens (a Dialog), then ends
// what is still open with Cancel.
template <typename Dialog>
bool RunCommandWith(MainWindow* main, MainCommand command, std::function<void(Dialog&)> act) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    seen = true;
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  main->RunCommand(command);
  return seen;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
  return lines;
}

// Chooses colour `entry` of the colour list as the user does.
void ChooseColor(ColorSetupDialog& dialog, int item, const QString& color) {
  dialog.ItemList()->setCurrentRow(item);
  const int entry = dialog.ColorBox()->findText(color);
  dialog.ColorBox()->setCurrentIndex(entry);
  emit dialog.ColorBox()->activated(entry);
}

QPushButton* FontButton(QFontDialog& dialog, QDialogButtonBox::StandardButton which) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  return buttons ? buttons->button(which) : nullptr;
}

}  // namespace

class OptionsDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyOptionsCommandIsWired();
  void editorStartsFromTheProfileAndFollowsThePath();
  void editorOkChangesTheSetting();
  void colorsOkRecoloursAnOpenReadingWindow();
  void messageFontApplyAndCancelReachAnOpenReadingWindow();
  void listFontOkStoresSizeAndFace();
  void pathsRefuseInTheirOrder_data();
  void pathsRefuseInTheirOrder();
  void pathsOkStoresTheFieldsAndRefreshesTheArchivers();
  void preferencesStartFromTheProfileAndKeepTheirRules();
  void preferencesWrapColumn_data();
  void preferencesWrapColumn();
  void morePreferencesStoreTheTenFlags();
  void endingWithoutOkChangesNothing_data();
  void endingWithoutOkChangesNothing();
  void savedOptionsComeBackOnTheNextStart();
  void productInformationNamesVersionAndPlaces();
};

// No Options item and no "Product information" waits for a dialog.
void OptionsDialogsTest::everyOptionsCommandIsWired() {
  Reader reader;
  reader.Start();
  for (MainCommand command :
       {MainCommand::MessageFont, MainCommand::ListFont, MainCommand::Colors, MainCommand::Paths,
        MainCommand::Editor, MainCommand::Preferences, MainCommand::MorePreferences,
        MainCommand::WindowSizing, MainCommand::SaveOptions, MainCommand::DefaultSorting,
        MainCommand::ProductInformation}) {
    QAction* action = reader.Main()->CommandAction(command);
    QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
  }
}

// The profile's editor with its session type; a path that names nothing
// runnable disables the list and OK, a window-system program offers its
// own session type.
void OptionsDialogsTest::editorStartsFromTheProfileAndFollowsThePath() {
  Reader reader;
  const std::string editor = reader.Packer() + " --wait";
  reader.WriteProfile([&](ProgramOptions& options) {
    options.editorPath = editor;
    options.editorSessionType = EditorSessionType::TerminalFullscreen;
  });
  reader.Start();
  QVERIFY(RunCommandWith<EditorSetupDialog>(
      reader.Main(), MainCommand::Editor, [&](EditorSetupDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Editor Setup"));
        QCOMPARE(dialog.PathField()->text(), Text(editor));
        QCOMPARE(
            Lines(dialog.SessionList()),
            (QStringList{"Default (by program type)", "Terminal, full screen", "Terminal window"}));
        QCOMPARE(dialog.SessionList()->currentItem()->text(),
                 QStringLiteral("Terminal, full screen"));
        QVERIFY(dialog.OkButton()->isEnabled());

        dialog.PathField()->setText(QStringLiteral("no-such-editor"));
        QVERIFY(!dialog.SessionList()->isEnabled());
        QVERIFY(!dialog.OkButton()->isEnabled());
        dialog.OkButton()->click();  // disabled: nothing happens
        QVERIFY(dialog.isVisible());

        // A new path has no current choice: the terminal program runs windowed.
        dialog.PathField()->setText(Text(reader.Packer()));
        QCOMPARE(dialog.SessionList()->currentItem()->text(), QStringLiteral("Terminal window"));
      }));
  QCOMPARE(Options().editorPath, editor);
  QVERIFY(!Options().optionsChanged);
}

void OptionsDialogsTest::editorOkChangesTheSetting() {
  Reader reader;
  reader.WriteProfile();
  reader.Start();
  const std::string before = Describe(Options());
  QVERIFY(RunCommandWith<EditorSetupDialog>(reader.Main(), MainCommand::Editor,
                                            [&](EditorSetupDialog& dialog) {
                                              dialog.PathField()->setText(Text(reader.Packer()));
                                              dialog.SessionList()->setCurrentRow(1);
                                              dialog.OkButton()->click();
                                            }));
  ProgramOptions expected = Options();
  expected.editorPath = reader.Packer();
  expected.editorSessionType = EditorSessionType::TerminalFullscreen;
  expected.optionsChanged = true;
  QCOMPARE(Describe(Options()), Describe(expected));
  QVERIFY(before != Describe(Options()));
}

// "Dark Blue" for "Listbox Background" colours the sample at once; OK
// stores 9 and "Yellow" for the message background, and the open reading
// window shows it.
void OptionsDialogsTest::colorsOkRecoloursAnOpenReadingWindow() {
  Reader reader;
  reader.WriteProfile([](ProgramOptions& options) { options.colors.messageForeground = 2; });
  QVERIFY(reader.WriteBbs());
  reader.Start();
  ReadingWindow* window = reader.OpenReadingWindow();
  QVERIFY(window);
  ProgramOptions expected = Options();
  QVERIFY(RunCommandWith<ColorSetupDialog>(
      reader.Main(), MainCommand::Colors, [&](ColorSetupDialog& dialog) {
        QCOMPARE(dialog.ItemList()->count(), 9);
        QCOMPARE(dialog.ColorBox()->count(), 19);                           // the 18 and Automatic
        QCOMPARE(dialog.ColorBox()->currentText(), QStringLiteral("Red"));  // from the profile
        dialog.ItemList()->setCurrentRow(3);
        QCOMPARE(dialog.ColorBox()->currentText(), QStringLiteral("Neutral"));
        ChooseColor(dialog, 5, QStringLiteral("Dark Blue"));
        QCOMPARE(dialog.SampleList()->palette().color(QPalette::Disabled, QPalette::Base),
                 *ColorFromIndex(9));
        QVERIFY(!dialog.SampleList()->isEnabled());
        ChooseColor(dialog, 1, QStringLiteral("Yellow"));
        QCOMPARE(dialog.Chosen().messageBackground, 6);
        // The preview draws the message background.
        const QImage preview = dialog.Preview()->grab().toImage();
        QCOMPARE(QColor(preview.pixel(preview.width() - 2, preview.height() - 2)),
                 *ColorFromIndex(6));
        // Quoted lines have a colour of their own, the desktop's by default.
        dialog.ItemList()->setCurrentRow(8);
        QCOMPARE(dialog.ColorBox()->currentText(), QStringLiteral("Automatic"));
        ChooseColor(dialog, 8, QStringLiteral("Dark Red"));
        QCOMPARE(Options().colors.listBackground, 0);  // nothing stored before OK
        dialog.OkButton()->click();
      }));
  expected.colors.listBackground = 9;
  expected.colors.messageBackground = 6;
  expected.colors.quoteForeground = 10;
  expected.optionsChanged = true;
  QCOMPARE(Describe(Options()), Describe(expected));
  QTRY_COMPARE(window->TextArea()->palette().color(QPalette::Base), *ColorFromIndex(6));
  QCOMPARE(window->TextArea()->palette().color(QPalette::Text), *ColorFromIndex(2));
}

// With no message font saved the dialog starts from the fixed-width font
// messages are shown in. Apply shows the chosen one in the open reading
// window at once; Cancel then puts the old setting back everywhere.
void OptionsDialogsTest::messageFontApplyAndCancelReachAnOpenReadingWindow() {
  Reader reader;
  reader.WriteProfile();
  QVERIFY(reader.WriteBbs());
  reader.Start();
  ReadingWindow* window = reader.OpenReadingWindow();
  QVERIFY(window);
  const int shownBefore = QFontInfo(window->TextArea()->font()).pixelSize();
  const std::string before = Describe(Options());
  QFont chosen;
  QVERIFY(RunCommandWith<FontSetupDialog>(
      reader.Main(), MainCommand::MessageFont, [&](FontSetupDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Message Window Font"));
        QCOMPARE(dialog.currentFont().family().toLower(), MessageFont().family().toLower());
        QVERIFY(KeepsColumns(dialog.currentFont()));
        QCOMPARE(reader.Main()->Dialog(OwnedDialog::MessageFontDialog), &dialog);
        auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
        QVERIFY(sample);
        QCOMPARE(sample->text(), QStringLiteral("Message Text"));
        chosen = dialog.currentFont();
        chosen.setPixelSize(shownBefore + 9);
        dialog.setCurrentFont(chosen);
        dialog.ApplyButton()->click();
        QCOMPARE(Options().messageFont.recordLength, std::uint16_t(kFontAttributesSize));
        QVERIFY(Options().optionsChanged);
        QTRY_COMPARE(QFontInfo(window->TextArea()->font()).pixelSize(),
                     QFontInfo(chosen).pixelSize());
        FontButton(dialog, QDialogButtonBox::Cancel)->click();
      }));
  QCOMPARE(Describe(Options()), before);
  QTRY_COMPARE(QFontInfo(window->TextArea()->font()).pixelSize(), shownBefore);
  QCOMPARE(reader.Main()->Dialog(OwnedDialog::MessageFontDialog), nullptr);

  // OK keeps the font, also without Apply.
  QVERIFY(RunCommandWith<FontSetupDialog>(reader.Main(), MainCommand::MessageFont,
                                          [&](FontSetupDialog& dialog) {
                                            dialog.setCurrentFont(chosen);
                                            FontButton(dialog, QDialogButtonBox::Ok)->click();
                                          }));
  QVERIFY(Options().optionsChanged);
  QCOMPARE(FontFromAttributes(Options().messageFont).family(), chosen.family());
  QTRY_COMPARE(QFontInfo(window->TextArea()->font()).pixelSize(), QFontInfo(chosen).pixelSize());
}

// The list font starts from the setting and is stored as "size.face".
void OptionsDialogsTest::listFontOkStoresSizeAndFace() {
  Reader reader;
  reader.WriteProfile([](ProgramOptions& options) { options.listBoxFont = "13.Helv"; });
  reader.Start();
  QString family;
  QVERIFY(RunCommandWith<FontSetupDialog>(
      reader.Main(), MainCommand::ListFont, [&](FontSetupDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select List Box Font"));
        QCOMPARE(dialog.currentFont().pointSize(), 13);
        QFont font = dialog.currentFont();
        font.setPointSize(17);
        dialog.setCurrentFont(font);
        family = dialog.currentFont().family();
        FontButton(dialog, QDialogButtonBox::Ok)->click();
      }));
  QCOMPARE(Text(Options().listBoxFont), QStringLiteral("17.") + family);
  QVERIFY(Options().optionsChanged);
}

// Each check of OK in its order; with several failures only the last one
// is told, its field has the focus, nothing is stored and the dialog stays.
void OptionsDialogsTest::pathsRefuseInTheirOrder_data() {
  QTest::addColumn<QStringList>("entered");  // field=text; <missing> is no file at all
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  const QString program = QStringLiteral(
      "Archiver/unarchiver must be in your PATH or fully qualified.\nDelete or "
      "correct text.");
  const QString outbound = QStringLiteral("Outbound path must exist and \nmust be a directory.");
  const QString inbound = QStringLiteral("Inbound path must exist and \nmust be a directory.");
  QTest::newRow("missing archiver") << QStringList{"lzhField=<missing>"} << program << "lzhField";
  QTest::newRow("missing outbound")
      << QStringList{"outboundField=<missing>"} << outbound << "outboundField";
  QTest::newRow("missing inbound with a trailing slash")
      << QStringList{"inboundField=<missing>/"} << inbound << "inboundField";
  QTest::newRow("several at once")
      << QStringList{"zipField=<missing>", "zooField=<missing>", "outboundField=<missing>",
                     "inboundField=<missing>"}
      << inbound << "inboundField";
  QTest::newRow("archivers: Zip is checked last")
      << QStringList{"zipField=<missing>", "arcField=<missing>"} << program << "zipField";
  QTest::newRow("too long in bytes")
      << QStringList{"arjField=" + QString(kPathSettingLimit - 10, QChar(0x00e9))}
      << QStringLiteral("Text may be at most 260 bytes long.\nDelete or correct text.")
      << "arjField";
}

void OptionsDialogsTest::pathsRefuseInTheirOrder() {
  QFETCH(QStringList, entered);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  Reader reader;
  reader.WriteProfile();
  reader.Start();
  const std::string before = Describe(Options());
  QVERIFY(RunCommandWith<PathsDialog>(reader.Main(), MainCommand::Paths, [&](PathsDialog& dialog) {
    for (const QString& entry : entered) {
      const QString name = entry.section('=', 0, 0);
      QString text = entry.section('=', 1);
      text.replace(QStringLiteral("<missing>"), reader.home.Path() + "/missing");
      Named<QLineEdit>(&dialog, name.toLatin1().constData())->setText(text);
    }
    dialog.OkButton()->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
  }));
  QCOMPARE(reader.boxes.texts, QStringList{message});
  QCOMPARE(reader.boxes.captions, QStringList{"TAVRO Error!"});
  QCOMPARE(Describe(Options()), before);
}

// OK stores the fields as they now are, the directories without their
// trailing "/"; an unarchiver that has become usable is known at once.
void OptionsDialogsTest::pathsOkStoresTheFieldsAndRefreshesTheArchivers() {
  Reader reader;
  reader.WriteProfile([](ProgramOptions& options) { options.unzipCommand.clear(); });
  reader.Start();
  QDir().mkpath(reader.home.Path() + "/in");
  QVERIFY(!IsUnarchiverUsable(ArchiverKind::Zip));
  QVERIFY(RunCommandWith<PathsDialog>(reader.Main(), MainCommand::Paths, [&](PathsDialog& dialog) {
    QCOMPARE(dialog.Field(kZipField)->text(), Text(reader.Packer()));
    QCOMPARE(dialog.Field(kUnzipField)->text(), QString());
    dialog.Field(kInboundField)->setText(reader.home.Path() + "/in/");
    dialog.Field(kUnzipField)->setText(Text(reader.Packer()) + " -q");
    dialog.Field(kArjField)->clear();
    dialog.OkButton()->click();
  }));
  QVERIFY(reader.boxes.texts.isEmpty());
  ProgramOptions expected = Options();
  expected.inboundPath = reader.InHome("in");
  expected.unzipCommand = reader.Packer() + " -q";
  expected.arjCommand.clear();
  expected.optionsChanged = true;
  QCOMPARE(Describe(Options()), Describe(expected));
  QVERIFY(IsUnarchiverUsable(ArchiverKind::Zip));
}

void OptionsDialogsTest::preferencesStartFromTheProfileAndKeepTheirRules() {
  Reader reader;
  reader.WriteProfile([](ProgramOptions& options) {
    options.preferences.beepOnPersonal = true;
    options.preferences.attributeQuotes = false;
    options.preferences.useCutline = false;
    options.preferences.wrapColumn = 72;
    options.attribution =
        "\x81"
        "ber %s:";  // CP437
  });
  reader.Start();
  ProgramOptions expected = Options();
  QVERIFY(RunCommandWith<PreferencesDialog>(
      reader.Main(), MainCommand::Preferences, [&](PreferencesDialog& dialog) {
        using Box = PreferencesDialog::Box;
        QVERIFY(dialog.CheckBox(Box::kBeepOnPersonal)->isChecked());
        QVERIFY(dialog.CheckBox(Box::kShowOnlyActive)->isChecked());
        QVERIFY(!dialog.CheckBox(Box::kAttributeQuotes)->isChecked());
        QCOMPARE(dialog.AttributionField()->text(), QStringLiteral("\u00fcber %s:"));
        QVERIFY(!dialog.AttributionField()->isEnabled());
        QVERIFY(!dialog.CheckBox(Box::kUseTaglines)->isEnabled());
        QCOMPARE(dialog.WrapColumnField()->text(), QStringLiteral("72"));
        dialog.CheckBox(Box::kUseCutline)->setChecked(true);
        QVERIFY(dialog.CheckBox(Box::kUseTaglines)->isEnabled());
        dialog.CheckBox(Box::kAttributeQuotes)->setChecked(true);
        QVERIFY(dialog.AttributionField()->isEnabled());
        dialog.AttributionField()->setText(QStringLiteral("\u00e9t\u00e9 %s:"));
        // Letters are dropped with a warning; digits and backspace work.
        dialog.WrapColumnField()->setFocus();
        QTest::keyClicks(dialog.WrapColumnField(), QStringLiteral("x"));
        QTest::keyClick(dialog.WrapColumnField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog.WrapColumnField(), QStringLiteral("a5"));
        QCOMPARE(dialog.WrapColumnField()->text(), QStringLiteral("75"));
        dialog.CheckBox(Box::kBeepOnPersonal)->setChecked(false);
        dialog.OkButton()->click();
      }));
  expected.preferences.beepOnPersonal = false;
  expected.preferences.attributeQuotes = true;
  expected.preferences.useCutline = true;
  expected.preferences.wrapColumn = 75;
  expected.attribution =
      "\x82t\x82"
      " %s:";
  expected.optionsChanged = true;
  QCOMPARE(Describe(Options()), Describe(expected));
  QVERIFY(reader.boxes.texts.isEmpty());
}

void OptionsDialogsTest::preferencesWrapColumn_data() {
  QTest::addColumn<QString>("entered");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("message");  // with the caption "Notice!"
  const QString range =
      QStringLiteral("Wrap column must be between 60 and 79.  Setting not changed.");
  QTest::newRow("59") << "59" << 78 << range;
  QTest::newRow("60") << "60" << 60 << QString();
  QTest::newRow("79") << "79" << 79 << QString();
  QTest::newRow("80") << "80" << 78 << range;
  QTest::newRow("empty") << "" << 78
                         << QStringLiteral("Invalid value for wrap column.  Setting not changed.");
}

// The wrap column's refusal keeps the old value but stores the check boxes.
void OptionsDialogsTest::preferencesWrapColumn() {
  QFETCH(QString, entered);
  QFETCH(int, stored);
  QFETCH(QString, message);
  Reader reader;
  reader.WriteProfile();
  reader.Start();
  QVERIFY(RunCommandWith<PreferencesDialog>(
      reader.Main(), MainCommand::Preferences, [&](PreferencesDialog& dialog) {
        dialog.WrapColumnField()->setText(entered);
        dialog.CheckBox(PreferencesDialog::kNoSliderBar)->setChecked(true);
        dialog.OkButton()->click();
        QVERIFY(!dialog.isVisible());
      }));
  QCOMPARE(int(Options().preferences.wrapColumn), stored);
  QCOMPARE(Options().preferences.noSliderBar, 1u);
  QVERIFY(Options().optionsChanged);
  QCOMPARE(reader.boxes.texts, message.isEmpty() ? QStringList{} : QStringList{message});
  if (!message.isEmpty()) QCOMPARE(reader.boxes.captions, QStringList{"Notice!"});
}

// Control i shows the i-th flag; OK stores the ten states in that order.
void OptionsDialogsTest::morePreferencesStoreTheTenFlags() {
  Reader reader;
  reader.WriteProfile([](ProgramOptions& options) {
    options.prefs2.lastMsgFocusQuit = false;
    options.prefs2.lastMsgNextConference = true;
    options.prefs2.uppercaseHeaders = true;
  });
  reader.Start();
  QVERIFY(RunCommandWith<MorePreferencesDialog>(
      reader.Main(), MainCommand::MorePreferences, [&](MorePreferencesDialog& dialog) {
        QStringList states;
        for (int flag = 0; flag < MorePreferencesDialog::kFlagCount; ++flag) {
          states << (dialog.Control(flag)->isChecked() ? "1" : "0");
        }
        QCOMPARE(states.join(""), QStringLiteral("1001101001"));
        dialog.Control(1)->click();  // "Focus moves to PREVIOUS button"
        dialog.Control(5)->click();  // "Start with last used tagline"
        dialog.Control(7)->click();  // "Select taglines randomly"
        dialog.Control(8)->click();
        dialog.OkButton()->click();
      }));
  const Prefs2& prefs2 = Options().prefs2;
  const std::uint32_t flags[] = {prefs2.beepOnLastMessage, prefs2.lastMsgFocusPrevious,
                                 prefs2.lastMsgFocusQuit,  prefs2.lastMsgNextConference,
                                 prefs2.taglineStartFirst, prefs2.taglineStartLastUsed,
                                 prefs2.taglineSequential, prefs2.taglineRandom,
                                 prefs2.noReplyFormatting, prefs2.uppercaseHeaders};
  QString stored;
  for (std::uint32_t flag : flags) stored += QString::number(flag);
  QCOMPARE(stored, QStringLiteral("1100010111"));
  QVERIFY(Options().optionsChanged);
}

void OptionsDialogsTest::endingWithoutOkChangesNothing_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("ending");
  const std::pair<MainCommand, const char*> commands[] = {
      {MainCommand::Editor, "editor"},
      {MainCommand::Colors, "colors"},
      {MainCommand::MessageFont, "message font"},
      {MainCommand::ListFont, "list font"},
      {MainCommand::Paths, "paths"},
      {MainCommand::Preferences, "preferences"},
      {MainCommand::MorePreferences, "more preferences"},
  };
  for (const auto& [command, name] : commands) {
    for (const char* ending : {"Cancel", "Escape", "close"}) {
      QTest::addRow("%s, %s", name, ending) << int(command) << QString::fromLatin1(ending);
    }
  }
}

// Whatever was changed in the dialog, Cancel, Escape and Close leave the
// settings and the flag as they were.
void OptionsDialogsTest::endingWithoutOkChangesNothing() {
  QFETCH(int, command);
  QFETCH(QString, ending);
  Reader reader;
  reader.WriteProfile();
  reader.Start();
  const std::string before = Describe(Options());
  bool ended = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (auto* editor = qobject_cast<EditorSetupDialog*>(dialog)) {
      editor->PathField()->setText(Text(reader.Packer()));
    } else if (auto* colors = qobject_cast<ColorSetupDialog*>(dialog)) {
      ChooseColor(*colors, 0, QStringLiteral("Brown"));
    } else if (auto* font = qobject_cast<FontSetupDialog*>(dialog)) {
      QFont bigger = font->currentFont();
      bigger.setPointSize(31);
      font->setCurrentFont(bigger);
    } else if (auto* paths = qobject_cast<PathsDialog*>(dialog)) {
      paths->Field(kOutboundField)->setText(reader.home.Path());
    } else if (auto* preferences = qobject_cast<PreferencesDialog*>(dialog)) {
      preferences->CheckBox(PreferencesDialog::kStripRe)->setChecked(true);
      preferences->WrapColumnField()->setText(QStringLiteral("61"));
    } else if (auto* more = qobject_cast<MorePreferencesDialog*>(dialog)) {
      more->Control(0)->click();
    }
    if (ending == "Cancel") {
      auto* font = qobject_cast<FontSetupDialog*>(dialog);
      QPushButton* cancel =
          font ? FontButton(*font, QDialogButtonBox::Cancel) : NamedButton(dialog, "cancelButton");
      QVERIFY(cancel);
      cancel->click();
    } else if (ending == "Escape") {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
      dialog->close();
    }
    ended = !dialog->isVisible();
    if (!ended) dialog->reject();
  });
  reader.Main()->RunCommand(MainCommand(command));
  QVERIFY(ended);
  QCOMPARE(Describe(Options()), before);
}

// OK, "Sa~ve options", and a new start reads what was chosen.
void OptionsDialogsTest::savedOptionsComeBackOnTheNextStart() {
  Reader reader;
  reader.WriteProfile();
  reader.Start();
  QVERIFY(RunCommandWith<PathsDialog>(reader.Main(), MainCommand::Paths, [&](PathsDialog& dialog) {
    dialog.Field(kOutboundField)->setText(reader.home.Path() + "/bin/");
    dialog.OkButton()->click();
  }));
  QVERIFY(RunCommandWith<PreferencesDialog>(reader.Main(), MainCommand::Preferences,
                                            [&](PreferencesDialog& dialog) {
                                              dialog.WrapColumnField()->setText("64");
                                              dialog.OkButton()->click();
                                            }));
  QVERIFY(Options().optionsChanged);
  reader.Main()->RunCommand(MainCommand::SaveOptions);
  QVERIFY(!Options().optionsChanged);
  const std::string saved = Describe(Options());
  reader.session.reset();
  Options() = DefaultProgramOptions();
  reader.Start();
  QCOMPARE(Options().outboundPath, reader.InHome("bin"));
  QCOMPARE(Options().preferences.wrapColumn, std::uint16_t{64});
  QCOMPARE(Describe(Options()), saved);
}

void OptionsDialogsTest::productInformationNamesVersionAndPlaces() {
  Reader reader;
  reader.Start();
  QString details;
  QVERIFY(RunCommandWith<ProductInformationDialog>(
      reader.Main(), MainCommand::ProductInformation, [&](ProductInformationDialog& dialog) {
        details = dialog.Details()->text();
        QVERIFY(!Named<QLabel>(&dialog, "programIcon")->pixmap().isNull());
        NamedButton(&dialog, "okButton")->click();
        QVERIFY(!dialog.isVisible());
      }));
  QVERIFY2(details.contains(QStringLiteral(TAVRO_VERSION)), qPrintable(details));
  QVERIFY(details.contains(QString::fromLatin1(qVersion())));
  QVERIFY(details.contains(QStringLiteral("Built:")));
  QVERIFY(details.contains(reader.home.Path() + "/tavro.ini"));
  QVERIFY(details.contains(QStringLiteral("Licence:")));
}

}  // namespace tavro

QTEST_MAIN(tavro::OptionsDialogsTest)
#include "options_dialogs_qtest.moc"
