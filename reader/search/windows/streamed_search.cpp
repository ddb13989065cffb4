#include "reader/search/windows/streamed_search.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QTreeView>
#include <map>
#include <string>
#include <vector>

#include "reader/browse/bbs_list_rows.h"
#include "reader/browse/windows/browse_messages.h"
#include "reader/search/search_index.h"
#include "reader/search/windows/found_line_delegate.h"
#include "reader/search/windows/search_results_model.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

const char* const kFindCaption = "Find in all BBSes";

}  // namespace

StreamedSearch::StreamedSearch(QObject* parent)
    : QObject(parent), model_(new SearchResultsModel(this)) {}

StreamedSearch::~StreamedSearch() { run_.reset(); }

std::optional<QString> StreamedSearch::Start(const SearchQuery& query) {
  if (query.regularExpression ? query.text.empty() : SearchTerms(query.text).empty()) {
    return QStringLiteral("No search text provided.");
  }
  if (query.fields == 0) return QStringLiteral("No search location(s) provided.");

  run_.reset();
  std::map<std::string, ControlInfo> bbses;
  std::vector<std::string> directories;
  for (const auto& bbs : ScanBbsDirectories()) {
    directories.push_back(bbs->directory);
    bbses.emplace(bbs->directory, bbs->control);
  }
  model_->Start(query.order, std::move(bbses), directories);
  const int generation = ++generation_;
  SearchEvents events;
  // Each reaches the window's thread in order; a report of an earlier
  // search is dropped.
  events.found = [this, generation](std::vector<SearchHit>&& hits) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, hits = std::move(hits)]() mutable {
          if (generation != generation_) return;
          model_->Add(std::move(hits));
          emit Found();
        },
        Qt::QueuedConnection);
  };
  events.progress = [this, generation](std::size_t searched, std::size_t total) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, searched, total] {
          if (generation == generation_) {
            emit Progressed(static_cast<int>(searched), static_cast<int>(total));
          }
        },
        Qt::QueuedConnection);
  };
  events.finished = [this, generation](SearchEnd end) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, end] {
          if (generation != generation_) return;
          finished_ = true;
          emit Finished(end);
        },
        Qt::QueuedConnection);
  };
  PatternError error;
  finished_ = false;
  run_ = SearchRun::Start(query, std::move(directories), kSearchDatabaseName, std::move(events),
                          error);
  if (!run_) {
    finished_ = true;
    return QStringLiteral("Invalid regular expression.\n%1 (at character %2)")
        .arg(QString::fromStdString(error.message))
        .arg(error.offset + 1);
  }
  return std::nullopt;
}

void StreamedSearch::Cancel() {
  if (Running()) run_->Cancel();
}

QString StreamedSearch::CountText() const {
  const int n = model_->rowCount();
  return n == 1 ? QStringLiteral("1 message found") : QStringLiteral("%1 messages found").arg(n);
}

void StreamedSearch::ListIn(QTreeView& view) const {
  view.setModel(model_);
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  view.setAllColumnsShowFocus(true);
  view.setItemDelegateForColumn(SearchResultsModel::kFound, new FoundLineDelegate(&view));
  view.header()->setStretchLastSection(true);
  // Room for what identifies a result; the found line takes the rest.
  const struct {
    int column;
    int characters;
  } widths[] = {{SearchResultsModel::kBbs, 9},   {SearchResultsModel::kConference, 14},
                {SearchResultsModel::kDate, 15}, {SearchResultsModel::kFrom, 16},
                {SearchResultsModel::kSubject, 22}};
  const int character = view.fontMetrics().averageCharWidth();
  for (const auto& w : widths) view.header()->resizeSection(w.column, w.characters * character);
  ApplyListColors(&view);
  ApplyListFont(&view);
}

bool OpenSearchHit(QWidget* owner, const SearchHit& hit) {
  MainWindow* main = MainWindow::Instance();
  if (!main) return false;
  ShowFoundMessage show{hit.bbsDirectory, hit.conference, hit.block};
  Send(main->LayoutView() ? main->LayoutView() : main->BbsListWindow(), show);
  if (!show.shown) {
    ShowMessageBox(owner, Alarm::Note, QMessageBox::Information, QString::fromLatin1(kFindCaption),
                   QStringLiteral("This message is no longer in its BBS: the BBS was deleted or "
                                  "unpacked again since the search."));
  }
  return show.shown;
}

}  // namespace tavro
