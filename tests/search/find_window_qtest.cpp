// "Find in all BBSes" in the running reader: the index follows the BBS
// list, results fill the list with their BBS, conference and found line,
// and opening one shows that message, read, in its conference's reading
// window; messages deleted with Delete Msgs are found no more.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include "reader/browse/windows/bbs_list.h"
#include "reader/browse/windows/bbs_list_model.h"
#include "reader/search/search_index.h"
#include "reader/search/windows/find_window.h"
#include "reader/search/windows/program_search_index.h"
#include "reader/search/windows/search_results_model.h"
#include "reader/shell/windows/main_window.h"
#include "tests/support/browse_home.h"
#include "tests/support/named_widgets.h"

namespace tavro {

class FindWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void findsOpensAndForgetsDeletedMessages();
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

FindWindow* OpenFindWindow(MainWindow* main) {
  main->RunCommand(MainCommand::FindInAllBbses);
  return qobject_cast<FindWindow*>(main->Dialog(OwnedDialog::FindWindow));
}

QStringList FoundSubjects(const FindWindow* window) {
  QStringList subjects;
  const SearchResultsModel* model = window->Model();
  for (int row = 0; row < model->rowCount(); ++row) {
    subjects << model->index(row, SearchResultsModel::kBbs).data().toString() + ":" +
                    model->index(row, SearchResultsModel::kSubject).data().toString();
  }
  return subjects;
}

}  // namespace

void FindWindowTest::findsOpensAndForgetsDeletedMessages() {
  BrowseReader reader(QMessageBox::Yes);
  QVERIFY(reader.WriteBbs("ALPHA", Bbs("ALPHA", {Message("ANNA", "Picnic", "Bring salad\n", 0),
                                                 Message("ANNA", "First", "nothing here\n", 7),
                                                 Message("BOB", "Hardware",
                                                         "My modem died.\nAny ideas?\n", 7)})));
  QVERIFY(reader.WriteBbs("BETA", Bbs("BETA", {Message("CAROL", "Cables",
                                                       "A null modem cable helps.\n", 0)})));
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
  QStringList found = FoundSubjects(window);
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
  QCOMPARE(FoundSubjects(window), QStringList{"BETA:Cables"});

  // A second command brings the same window forward.
  QCOMPARE(OpenFindWindow(reader.Main()), window);
}

}  // namespace tavro

QTEST_MAIN(tavro::FindWindowTest)
#include "find_window_qtest.moc"
