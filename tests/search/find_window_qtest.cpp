// "Find in all BBSes" in the running reader: the index follows the BBS
// list, results fill the list with their BBS, conference and found line,
// and opening one shows that message, read, in its conference's reading
// window; messages deleted with Delete Msgs are found no more.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/search/search_index.h"
#include "reader/search/windows/find_window.h"
#include "reader/search/windows/program_search_index.h"
#include "reader/search/windows/search_results_model.h"
#include "reader/search/windows/streamed_search.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/windows/layout_switch.h"
#include "reader/workspace/windows/one_window_view.h"
#include "reader/workspace/windows/search_field.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"

namespace tavro {

class FindWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void findsOpensAndForgetsDeletedMessages();
  void opensResultsInTheOneWindowLayout();
  void eachHomeIsIndexedInItself();
};

namespace {

testsupport::MessageSpec Message(const char* from, const char* subject, const char* text,
                                 std::uint16_t conference) {
  testsupport::MessageSpec m;
  m.from = from;
  m.subject = subject;
  m.text = text;
  m.conference = conference;
  return m;
}

testsupport::PacketBuilder Bbs(const std::string& id, std::vector<testsupport::MessageSpec> all) {
  testsupport::ControlSpec control;
  control.bbsId = id;
  control.conferences = {{0, "Main Board"}, {7, "Modems and Hardware"}};
  testsupport::PacketBuilder packet(control);
  for (const auto& m : all) packet.Add(m);
  return packet;
}

bool WriteTwoBbses(BrowseReader& reader) {
  return reader.WriteBbs("ALPHA", Bbs("ALPHA", {Message("ANNA", "Picnic", "Bring salad\n", 0),
                                                Message("ANNA", "First", "nothing here\n", 7),
                                                Message("BOB", "Hardware",
                                                        "My modem died.\nAny ideas?\n", 7)})) &&
         reader.WriteBbs("BETA", Bbs("BETA", {Message("CAROL", "Cables",
                                                      "A null modem cable helps.\n", 0)}));
}

FindWindow* OpenFindWindow(MainWindow* main) {
  main->RunCommand(MainCommand::FindInAllBbses);
  return qobject_cast<FindWindow*>(main->Dialog(OwnedDialog::FindWindow));
}

QStringList FoundSubjects(const SearchResultsModel* model) {
  QStringList subjects;
  for (int row = 0; row < model->rowCount(); ++row) {
    subjects << model->index(row, SearchResultsModel::kBbs).data().toString() + ":" +
                    model->index(row, SearchResultsModel::kSubject).data().toString();
  }
  return subjects;
}

// The row of the result whose subject is `subject`; -1 for none.
int ResultRow(const SearchResultsModel* model, const QString& subject) {
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, SearchResultsModel::kSubject).data().toString() == subject) return row;
  }
  return -1;
}

// What the layout shows: its view's BBS and conference as the tree's
// current row names them, the subject of the list's current row, and the
// pane's text.
QStringList LayoutShows(const OneWindowView* view) {
  const QModelIndex folder = view->Tree()->currentIndex();
  const QModelIndex row = view->List()->currentIndex();
  return {folder.parent().data().toString(), folder.data().toString(),
          row.siblingAtColumn(MessageListModel::kSubjectColumn).data().toString(),
          view->TextArea()->toPlainText().trimmed()};
}

}  // namespace

void FindWindowTest::findsOpensAndForgetsDeletedMessages() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(WriteTwoBbses(reader));
  reader.Start();
  ProgramSearchIndex().WaitIdle();
  {
    auto index = SearchIndex::OpenForSearch(kSearchDatabaseName);
    QVERIFY(index);
    QCOMPARE(index->IndexedBbses(), (std::vector<std::string>{"ALPHA", "BETA"}));
  }

  FindWindow* window = OpenFindWindow(reader.Main());
  QVERIFY(window);
  CheckModel(window->Model());
  window->SearchText()->setText("modem");
  NamedButton(window, "findButton")->click();
  QTRY_VERIFY(!window->Searching());
  QStringList found = FoundSubjects(window->Model());
  found.sort();
  QCOMPARE(found, (QStringList{"ALPHA:Hardware", "BETA:Cables"}));
  QVERIFY(Named<QLabel>(window, "countLabel")->text().startsWith("2 messages found"));

  // The found line, its conference in full, and the match marked.
  const SearchResultsModel* model = window->Model();
  int hardware = -1;
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, SearchResultsModel::kSubject).data().toString() == "Hardware") {
      hardware = row;
    }
  }
  QVERIFY(hardware >= 0);
  QCOMPARE(model->index(hardware, SearchResultsModel::kConference).data().toString(),
           QStringLiteral("7/Modems and Hardware"));
  const QModelIndex line = model->index(hardware, SearchResultsModel::kFound);
  QCOMPARE(line.data().toString(), QStringLiteral("My modem died."));
  QCOMPARE(line.data(SearchResultsModel::kMatchRole).toPoint(), QPoint(3, 5));

  // Opened: the conference's reading window opens on it.
  QVERIFY(window->OpenResult(hardware));
  QWidget* shown = nullptr;
  for (QMdiSubWindow* sub : reader.Main()->Workspace()->subWindowList()) {
    if (sub->widget() && sub->widget()->objectName() == "readingWindow") shown = sub->widget();
  }
  QVERIFY(shown);
  QCOMPARE(Named<QLabel>(shown, "subjectField")->text().trimmed(), QStringLiteral("Hardware"));
  // The result list stays for the next.
  QCOMPARE(window->Model()->rowCount(), 2);
  QVERIFY(window->OpenResult(hardware));

  // Delete Msgs of ALPHA: its messages are found no more, its index rows gone.
  BbsList* list = reader.List();
  list->Container()->setCurrentIndex(list->Model()->index(list->Model()->FindDirectory("ALPHA"), 0));
  NamedButton(list, "deleteMessagesButton")->click();
  QVERIFY(SearchIndex::OpenForSearch(kSearchDatabaseName)->IndexedBbses() ==
          std::vector<std::string>{"BETA"});
  NamedButton(window, "findButton")->click();
  QTRY_VERIFY(!window->Searching());
  QCOMPARE(FoundSubjects(window->Model()), QStringList{"BETA:Cables"});

  // A second command brings the same window forward.
  QCOMPARE(OpenFindWindow(reader.Main()), window);
}

// In the one-window layout the command goes to the search field over the
// tree; a result opened there, or in a search window left open, shows its
// message in the layout: the tree's row, the list's row and the pane, read,
// with no other message of its conference read first.
void FindWindowTest::opensResultsInTheOneWindowLayout() {
  BrowseReader reader;
  QVERIFY(WriteTwoBbses(reader));
  reader.Start();
  ProgramSearchIndex().WaitIdle();
  MainWindow* main = reader.Main();
  main->resize(1000, 700);
  main->show();
  FindWindow* window = OpenFindWindow(main);
  QVERIFY(window);
  window->SearchText()->setText("modem");
  NamedButton(window, "findButton")->click();
  QTRY_VERIFY(!window->Searching());

  main->CommandAction(MainCommand::OneWindowLayout)->trigger();
  OneWindowView* view = ShownOneWindowView(*main);
  QVERIFY(view);
  QVERIFY(window->OpenResult(ResultRow(window->Model(), "Cables")));
  QCOMPARE(LayoutShows(view), (QStringList{"BETA", "0 Main Board", "Cables",
                                           "A null modem cable helps."}));

  main->RunCommand(MainCommand::FindInAllBbses);
  SearchField* field = view->Search();
  QTRY_VERIFY(field->Text()->hasFocus());
  QTest::keyClicks(field->Text(), "modem");
  QTest::keyClick(field->Text(), Qt::Key_Return);
  QTRY_VERIFY(!field->Search()->Running());
  CheckModel(field->Search()->Model());
  QVERIFY(field->Results()->isVisible());
  QStringList found = FoundSubjects(field->Search()->Model());
  found.sort();
  QCOMPARE(found, (QStringList{"ALPHA:Hardware", "BETA:Cables"}));
  QCOMPARE(field->Note()->text(), QStringLiteral("2 messages found"));

  const int hardware = ResultRow(field->Search()->Model(), "Hardware");
  field->Results()->setCurrentIndex(field->Search()->Model()->index(hardware, 0));
  QTest::keyClick(field->Results(), Qt::Key_Return);
  QCOMPARE(LayoutShows(view), (QStringList{"ALPHA", "7 Modems and Hardware", "Hardware",
                                           "My modem died.\nAny ideas?"}));
  // Read, and the conference's first message not.
  const MessageListModel* list = view->ListModel();
  QVERIFY(!list->IsUnread(view->List()->currentIndex()));
  QVERIFY(list->IsUnread(list->index(0, 0)));
  QCOMPARE(list->index(0, MessageListModel::kSubjectColumn).data().toString(),
           QStringLiteral("First"));
  // Opened again from the same list, which stays.
  QVERIFY(field->OpenResult(ResultRow(field->Search()->Model(), "Cables")));
  QCOMPARE(LayoutShows(view).at(0), QStringLiteral("BETA"));
  QCOMPARE(field->Search()->Model()->rowCount(), 2);

  // Esc clears the field and puts the results away.
  QTest::keyClick(field->Text(), Qt::Key_Escape);
  QVERIFY(field->Text()->text().isEmpty());
  QVERIFY(!field->Results()->isVisible());

  // The scope: every BBS, or the BBS or the conference selected in the tree.
  view->ShowView("ALPHA", 7);
  const struct {
    const char* scope;
    const char* text;
    QStringList found;
  } scopes[] = {{"findThisBbs", "modem", {"ALPHA:Hardware"}},
                {"findThisConference", "anna", {"ALPHA:First"}},
                {"findEveryBbs", "modem", {"ALPHA:Hardware", "BETA:Cables"}}};
  for (const auto& scope : scopes) {
    field->findChild<QAction*>(scope.scope)->trigger();
    field->Text()->setText(scope.text);
    QVERIFY(field->Find());
    QTRY_VERIFY(!field->Search()->Running());
    found = FoundSubjects(field->Search()->Model());
    found.sort();
    QCOMPARE(found, scope.found);
  }
}

// One reader after another in homes of their own, as the window tests run:
// each home's index is made in that home and holds its BBS alone.
void FindWindowTest::eachHomeIsIndexedInItself() {
  for (const char* bbs : {"ALPHA", "BETA"}) {
    BrowseReader reader;
    QVERIFY(reader.WriteBbs(bbs, Bbs(bbs, {Message("ANNA", "Picnic", "Bring salad\n", 0)})));
    reader.Start();
    ProgramSearchIndex().WaitIdle();
    auto index = SearchIndex::OpenForSearch(kSearchDatabaseName);
    QVERIFY2(index, bbs);
    QCOMPARE(index->IndexedBbses(), std::vector<std::string>{bbs});
  }
}

}  // namespace tavro

QTEST_MAIN(tavro::FindWindowTest)
#include "find_window_qtest.moc"
