/*
 * Tests the help system from its lookup table to the window on screen: which panel belongs to a
 * window or control, whether the pages built into the resources are complete, and what a
 * HelpInstance shows. A live HelpInstance is the current one, and the free functions such as
 * ShowHelpPanel work through it, so a test creates one before it calls them. The instances are
 * locals, so each is gone when its test ends, and the last test depends on that.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>
#include <string>
#include <string_view>

#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"

using namespace tavro;

namespace {

// A page that cannot be opened gives a null string, so callers need only one isEmpty check for
// missing and empty pages alike.
QString ReadPage(const QString& name) {
  QFile file(QStringLiteral(":/help/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// A window that is hidden counts as showing nothing, so a page left over in it cannot satisfy a
// check. Otherwise the result is the last part of the page's address, such as "index.html".
QString ShownPage(const HelpInstance& help) {
  if (!help.Window() || !help.Window()->isVisible()) return QString();
  return help.Window()->Browser()->source().fileName();
}

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Makes a failed lookup visible as "(none)", which the data rows can expect like any panel name.
QString Panel(std::optional<std::string_view> panel) {
  return panel ? Text(*panel) : QStringLiteral("(none)");
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name.
class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  // A window with a panel of its own, and the control table's entries.
  void TableGivesPanels_data() {
    // The columns are filled in this order by the stream operators in row, so a change here has to
    // be made there too.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");  // empty: the window's own panel
    QTest::addColumn<QString>("panel");
    const auto row = [](const char* name, const char* window, const char* control,
                        const char* panel) {
      QTest::newRow(name) << QString::fromLatin1(window) << QString::fromLatin1(control)
                          << QString::fromLatin1(panel);
    };
    // The rows ask two separate lookups. The BBS list shows the difference: its button has a panel
    // in the control table, while the window has none of its own.
    row("BBS list button", "bbsListWindow", "deleteBbsButton", "general-help");
    row("conference list button", "conferenceListWindow", "closeAllButton", "conference-list");
    row("conference list's view is not in the table", "conferenceListWindow", "conferenceView",
        "(none)");
    // One entry covers a whole window here: whatever control is named, the window's panel is
    // found.
    row("any control of a window still to come", "addressBookDialog", "keyField", "address-book");
    row("copy dialog", "copyDialog", "okButton", "copy-message");
    // The control table alone is asked. HelpPanelForFocus gives another panel for this button,
    // because there the window's own panel comes first.
    row("reading window button in the control table", "readingWindow", "helpButton",
        "reading-window-buttons");
    row("reading window's own panel", "readingWindow", "", "reading-messages");
    row("message list", "messageListWindow", "", "message-list");
    row("filter", "filterDialog", "", "filter-settings");
    row("sorting", "sortOptionsDialog", "", "sorting-options");
    row("BBS list has no panel of its own", "bbsListWindow", "", "(none)");
    row("menu item", "mainWindow", "saveOptionsAction", "save-options-menu");
    row("fonts submenu and its items", "mainWindow", "listFontAction", "fonts-menu");
    row("menu item not in the table", "mainWindow", "defaultSortingAction", "(none)");
    // The window is part of the key: a control name is not looked up across windows.
    row("a control of another window", "mainWindow", "viewButton", "(none)");
  }
  void TableGivesPanels() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, panel);
    const std::string windowName = window.toStdString();
    const std::string controlName = control.toStdString();
    // An empty control name picks the window lookup; the control table is not asked with an empty
    // name.
    QCOMPARE(Panel(control.isEmpty() ? WindowHelpPanel(windowName)
                                     : ControlHelpPanel(windowName, controlName)),
             panel);
  }

  // Every panel the table can name is there, titled and listed in the
  // index; every page of the panel directory is reached from the index, and
  // every link of every page leads to a page that exists.
  void EveryPanelExistsAndLinksResolve() {
    const QString index = ReadPage(QStringLiteral("index.html"));
    QVERIFY(!index.isEmpty());
    QStringList named;
    for (std::string_view panel : HelpPanelNames()) {
      const QString name = Text(panel) + QStringLiteral(".html");
      named << name;
      QVERIFY2(QFile::exists(QStringLiteral(":/help/") + name), qPrintable(name));
      // The search is for the exact text of the attribute, so a link in the index must use double
      // quotes and the bare file name.
      QVERIFY2(index.contains(QStringLiteral("href=\"") + name + '"'), qPrintable(name));
    }
    // Every file in the directory is treated as a page, so an image put there would fail the title
    // check below.
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList(QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("using-help.html")));
    const QRegularExpression title(QStringLiteral("<title>[^<]+</title>"));
    // Captures all that stands between the quotes and looks it up as a file. A link with a
    // fragment, such as "page.html#part", or one to a web address would fail.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    for (const QString& name : pages) {
      // The index does not have to link to itself.
      if (name != QStringLiteral("index.html")) {
        QVERIFY2(index.contains(QStringLiteral("href=\"") + name + '"'), qPrintable(name));
      }
      const QString text = ReadPage(name);
      QVERIFY2(!text.isEmpty(), qPrintable(name));
      QVERIFY2(title.match(text).hasMatch(), qPrintable(name));
      for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        QVERIFY2(QFile::exists(QStringLiteral(":/help/") + target),
                 qPrintable(name + QStringLiteral(" -> ") + target));
      }
    }
  }

  void ShowsPanelsIndexAndHistory() {
    HelpInstance help;
    QVERIFY(help.IsAvailable());
    // Creating the instance is enough to make it the current one; no call registers it.
    QCOMPARE(CurrentHelpInstance(), &help);
    // An unknown name is refused without a window being opened or brought up.
    QVERIFY(!ShowHelpPanel("no-such-panel"));
    QVERIFY(!help.Window() || !help.Window()->isVisible());

    QVERIFY(ShowHelpPanel(kConferenceListHelpPanel));
    QCOMPARE(ShownPage(help), QStringLiteral("conference-list.html"));
    QCOMPARE(help.Window()->windowTitle(), QStringLiteral("Help for Vandrel's TAVRO"));
    QCOMPARE(help.Window()->Browser()->documentTitle(), QStringLiteral("The conference list"));
    QVERIFY(ShowHelpIndex());
    QCOMPARE(ShownPage(help), QStringLiteral("index.html"));
    // Showing the index adds to the browser's history instead of replacing the page, so one step
    // back is the panel shown before it.
    help.Window()->Browser()->backward();
    QCOMPARE(ShownPage(help), QStringLiteral("conference-list.html"));
    QVERIFY(ShowUsingHelp());
    QCOMPARE(ShownPage(help), QStringLiteral("using-help.html"));
  }

  void HelpFollowsTheFrameItBelongsTo() {
    // On the heap, so that the test can destroy the frame while the instance lives on.
    auto* frame = new QWidget;
    HelpInstance help;
    help.Associate(frame);
    QVERIFY(help.ShowPanel(kGeneralHelpPanel));
    QCOMPARE(help.Window()->parentWidget(), frame);
    delete frame;  // the help window goes with it, and the instance knows
    QVERIFY(!help.Window());
    // Losing its window does not finish the instance: it makes a new one on the next request.
    QVERIFY(help.ShowPanel(kGeneralHelpPanel));
  }

  // Help asked for in a modal dialog answers the mouse, which the dialog
  // would hold back from any window outside it; then it returns to its frame.
  void HelpInAModalDialogCanBeClosed() {
    QWidget frame;
    HelpInstance help;
    help.Associate(&frame);
    // The window is first shown as a child of the frame, outside the dialog, so the later request
    // has to move it into the dialog's reach.
    QVERIFY(help.ShowPanel(kGeneralHelpPanel));
    QDialog dialog(&frame);
    // Stays false unless the click below really hides the window, so a step that stops early
    // counts as a failure.
    bool closed = false;
    // exec blocks, so the steps are queued beforehand and run once the dialog's own event loop has
    // started.
    QTimer::singleShot(0, &dialog, [&] {
      if (help.ShowPanel(kGeneralHelpPanel)) {
        HelpWindow* window = help.Window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPushButton* close = nullptr;
        // The button is found by its caption, ampersand included; changing the caption breaks the
        // search.
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
          if (button->text() == QStringLiteral("&Close")) close = button;
        }
        QVERIFY(close);
        // The click goes to the window handle, not to the button, so it takes the path on which Qt
        // holds back input for windows blocked by a modal dialog. The position is therefore given
        // in the window's coordinates.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(window, close->rect().center()));
        closed = !window->isVisible();
      }
      // Ends exec and lets the test go on to its checks.
      dialog.reject();
    });
    dialog.exec();
    QVERIFY(closed);
    QVERIFY(help.ShowPanel(kGeneralHelpPanel));
    // With the dialog finished, the next request must find the window back under the frame.
    QCOMPARE(help.Window()->parentWidget(), &frame);
  }

  // The first widget of ours from the focus outwards is the control; a
  // window with a panel of its own takes precedence over the control table.
  void FocusFindsControlAndWindow() {
    // Nothing in this tree is shown or focused; the lookup is given a widget directly and goes by
    // object names and parents.
    QWidget main;
    main.setObjectName(QStringLiteral("mainWindow"));
    // Returns the widget with its own type, so list can still be asked for its viewport. Parents
    // own their children, and main on the stack deletes them all.
    const auto child = [](auto* widget, QWidget* parent, const char* name) {
      widget->setParent(parent);
      widget->setObjectName(QString::fromLatin1(name));
      return widget;
    };
    QWidget* packets = child(new QWidget, &main, "packetDialog");
    auto* list = child(new QListWidget, packets, "packetList");
    QWidget* unnamed = child(new QWidget, packets, "");
    QWidget* reading = child(new QWidget, &main, "readingWindow");
    QWidget* readingHelp = child(new QPushButton, reading, "helpButton");
    QWidget* sorting = child(new QWidget, reading, "sortOptionsDialog");
    QWidget* sortingOk = child(new QPushButton, sorting, "okButton");
    QWidget* fileMenu = child(new QMenu, &main, "fileMenu");
    QWidget* windowsToCome = child(new QWidget, &main, "addressBookDialog");
    // Two levels at once: a nameless widget inside keyField, so the search has to go outwards
    // before it meets a name.
    QWidget* deep = child(new QWidget, child(new QWidget, windowsToCome, "keyField"), "");

    QCOMPARE(Text(HelpPanelForFocus(list)), QStringLiteral("select-packet"));
    // Qt's own viewport is no control: the list it belongs to is.
    QCOMPARE(Text(HelpPanelForFocus(list->viewport())), QStringLiteral("select-packet"));
    // A nameless widget passes the question on to packetDialog, and both end at the general panel.
    QCOMPARE(Text(HelpPanelForFocus(unnamed)), QStringLiteral("general-help"));
    QCOMPARE(Text(HelpPanelForFocus(packets)), QStringLiteral("general-help"));
    // The control table has "reading-window-buttons" for this button, but readingWindow has a
    // panel of its own and wins.
    QCOMPARE(Text(HelpPanelForFocus(readingHelp)), QStringLiteral("reading-messages"));
    // The sorting dialog lies inside the reading window and both have panels; the one nearer to
    // the focus decides.
    QCOMPARE(Text(HelpPanelForFocus(sortingOk)), QStringLiteral("sorting-options"));
    QCOMPARE(Text(HelpPanelForFocus(fileMenu)), QStringLiteral("file-menu"));
    QCOMPARE(Text(HelpPanelForFocus(deep)), QStringLiteral("address-book"));
    // Where neither a control nor a window gives a panel, the general one is the fallback.
    QCOMPARE(Text(HelpPanelForFocus(&main)), QStringLiteral("general-help"));
  }

  // The dialog is a plain QDialog without any help code, so it is the live HelpInstance that makes
  // F1 work.
  void F1FollowsTheFocusedControl() {
    HelpInstance help;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("conferenceListWindow"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPushButton(QStringLiteral("View"), &dialog);
    auto* plain = new QLineEdit(&dialog);
    layout->addWidget(view);
    layout->addWidget(plain);
    view->setObjectName(QStringLiteral("viewButton"));
    dialog.show();
    // The window has to be exposed before the focus is set and keys are sent to its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("conference-list.html"));

    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_F1);
    // The line edit has no object name, so it leads to the general panel although it sits beside a
    // button that has one.
    QCOMPARE(ShownPage(help), QStringLiteral("general-help.html"));

    // The names are read at each key press: the same button gives another panel as soon as its
    // window is renamed.
    dialog.setObjectName(QStringLiteral("messageListWindow"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("message-list.html"));

    // F1 inside the help window itself leads to the page about using help.
    help.Window()->Browser()->setFocus();
    QTest::keyClick(help.Window()->Browser(), Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("using-help.html"));
  }

  void MissingPanelsLeaveHelpOff() {
    // Holds only if the instances of the earlier tests were taken back when they were destroyed.
    QVERIFY(!CurrentHelpInstance());
    QVERIFY(!ShowHelpPanel(kGeneralHelpPanel));
    // Pointed at a directory that does not exist, the instance can be created but stays
    // unavailable, and requests return false without making a window.
    HelpInstance help(QStringLiteral(":/no-such-help"));
    QVERIFY(!help.IsAvailable());
    QVERIFY(!ShowHelpPanel(kGeneralHelpPanel));
    QVERIFY(!ShowHelpIndex());
    QVERIFY(!help.Window());

    QString caption;
    QString text;
    // The message box blocks inside ReportHelpMissing, so the timer is set first and fires in the
    // box's event loop. It notes the texts and accepts the box, without which the call would not
    // return. If no box appears, both strings stay empty and the comparisons fail.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
      }
    });
    ReportHelpMissing(nullptr);
    QCOMPARE(caption, QStringLiteral("Tavro"));
    QCOMPARE(text, QStringLiteral("Help file not found or not available."));
  }
};

// Supplies the QApplication that the widgets need and runs the slots. The include after it brings
// in the meta-object code, needed because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(HelpTest)
#include "help_qtest.moc"
