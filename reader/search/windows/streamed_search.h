// A search across the home's BBSes as the windows run it: its results
// stream into a result list as the workers find them, and what it found is
// counted in words. Opening a result shows that message where the reader
// shows messages: in the one-window layout while it is shown, else in its
// conference's reading window. Used by the search window and by the
// one-window layout's search field.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "reader/search/search_hit.h"
#include "reader/search/search_query.h"
#include "reader/search/search_run.h"

class QTreeView;
class QWidget;

namespace tavro {

class SearchResultsModel;

class StreamedSearch : public QObject {
  Q_OBJECT

 public:
  explicit StreamedSearch(QObject* parent);
  // The workers end before the list they fill.
  ~StreamedSearch() override;

  SearchResultsModel* Model() const { return model_; }
  bool Running() const { return run_ && !finished_; }

  // Empties the list and starts the search of every BBS of the home;
  // nullopt when it runs, else why it cannot (no text, no field, a regular
  // expression that does not compile), in the user's words.
  std::optional<QString> Start(const SearchQuery& query);
  // Stops the running search; Finished follows.
  void Cancel();
  // Lists the results in `view`, with room for what identifies a result
  // and the found line's match marked.
  void ListIn(QTreeView& view) const;
  // "1 message found", "2 messages found".
  QString CountText() const;

 signals:
  void Found();
  void Progressed(int searched, int total);
  void Finished(SearchEnd end);

 private:
  SearchResultsModel* model_ = nullptr;
  std::unique_ptr<SearchRun> run_;
  int generation_ = 0;  // of the running search: late batches of an earlier one are dropped
  bool finished_ = true;
};

// Shows the hit's message, read, where the reader shows messages; false
// (and `owner` tells the user) when the message is no longer there.
bool OpenSearchHit(QWidget* owner, const SearchHit& hit);

}  // namespace tavro
