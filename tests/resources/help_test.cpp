#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/widgets/control_ids.h"

using namespace tavro;

namespace {

QString ReadPage(const QString& name) {
  QFile file(QStringLiteral(":/help/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QString ShownPage(const HelpInstance& help) {
  if (!help.Window() || !help.Window()->isVisible()) return QString();
  return help.Window()->Browser()->source().fileName();
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void TableGivesPanels_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("panel");
    QTest::newRow("BBS list button") << 1 << 1003 << 1018;
    QTest::newRow("address book via the frame") << 1 << 8010 << 1001;
    QTest::newRow("window without an entry uses the frame's") << 500 << 5016 << 1016;
    QTest::newRow("copy OK") << 400 << 1 << 1009;
    QTest::newRow("reading window button via the frame") << 1 << 3032 << 1058;
    QTest::newRow("reading window's own entry") << 300 << 3032 << 1076;
    QTest::newRow("message list") << 310 << 3101 << 1028;
    QTest::newRow("filter") << 320 << 0 << 1019;
    QTest::newRow("sorting") << 750 << 7501 << 1073;
    QTest::newRow("menu item") << 1 << 10170 << 1046;
    QTest::newRow("fonts submenu range") << 1 << 10112 << 1035;
    QTest::newRow("control not in the subtable") << 1 << 10200 << 1018;
    QTest::newRow("no control") << 1 << 0 << 1018;
  }
  void TableGivesPanels() {
    QFETCH(int, window);
    QFETCH(int, control);
    QFETCH(int, panel);
    QCOMPARE(HelpPanelFor(window, control), panel);
  }

  // Every panel the table can name is there, titled, listed in the index,
  // and every link of every page leads to a page that exists.
  void EveryPanelExistsAndLinksResolve() {
    const QString index = ReadPage(QStringLiteral("index.html"));
    QVERIFY(!index.isEmpty());
    QStringList pages = {QStringLiteral("index.html"), QStringLiteral("using-help.html")};
    for (int panel : HelpPanelNumbers()) {
      const QString name = QString::number(panel) + QStringLiteral(".html");
      pages << name;
      QVERIFY2(index.contains(QStringLiteral("href=\"") + name + '"'), qPrintable(name));
    }
    QCOMPARE(HelpPanelNumbers().size(), std::size_t{37});
    const QRegularExpression title(QStringLiteral("<title>[^<]+</title>"));
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    for (const QString& name : pages) {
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
    QCOMPARE(CurrentHelpInstance(), &help);
    QVERIFY(!ShowHelpPanel(9999));
    QVERIFY(!help.Window() || !help.Window()->isVisible());

    QVERIFY(ShowHelpPanel(1063));
    QCOMPARE(ShownPage(help), QStringLiteral("1063.html"));
    QCOMPARE(help.Window()->windowTitle(), QStringLiteral("Help for Vandrel's TAVRO"));
    QCOMPARE(help.Window()->Browser()->documentTitle(), QStringLiteral("The conference list"));
    QVERIFY(ShowHelpIndex());
    QCOMPARE(ShownPage(help), QStringLiteral("index.html"));
    help.Window()->Browser()->backward();
    QCOMPARE(ShownPage(help), QStringLiteral("1063.html"));
    QVERIFY(ShowUsingHelp());
    QCOMPARE(ShownPage(help), QStringLiteral("using-help.html"));
  }

  void HelpFollowsTheFrameItBelongsTo() {
    auto* frame = new QWidget;
    HelpInstance help;
    help.Associate(frame);
    QVERIFY(help.ShowPanel(1018));
    QCOMPARE(help.Window()->parentWidget(), frame);
    delete frame;  // the help window goes with it, and the instance knows
    QVERIFY(!help.Window());
    QVERIFY(help.ShowPanel(1018));
  }

  void F1FollowsTheFocusedControl() {
    HelpInstance help;
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* key = new QLineEdit(&dialog);
    auto* plain = new QLineEdit(&dialog);
    layout->addWidget(key);
    layout->addWidget(plain);
    SetControlId(key, 8001);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    key->setFocus();
    QTest::keyClick(key, Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("1001.html"));

    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("1018.html"));

    SetHelpWindowId(&dialog, 310);
    key->setFocus();
    QTest::keyClick(key, Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("1028.html"));

    help.Window()->Browser()->setFocus();
    QTest::keyClick(help.Window()->Browser(), Qt::Key_F1);
    QCOMPARE(ShownPage(help), QStringLiteral("using-help.html"));
  }

  void MissingPanelsLeaveHelpOff() {
    QVERIFY(!CurrentHelpInstance());
    QVERIFY(!ShowHelpPanel(1018));
    HelpInstance help(QStringLiteral(":/no-such-help"));
    QVERIFY(!help.IsAvailable());
    QVERIFY(!ShowHelpPanel(1018));
    QVERIFY(!ShowHelpIndex());
    QVERIFY(!help.Window());

    QString caption;
    QString text;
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

QTEST_MAIN(HelpTest)
#include "help_test.moc"
