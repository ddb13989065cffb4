// One search across the BBSes: workers that take the BBSes one at a time
// (at most one per core), answer a word search from the index where it
// holds the BBS as it now is, and scan Messages.Dat otherwise and for a
// regular expression; results are reported in batches as they are found,
// and the search stops at once when cancelled.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reader/reading/message_matcher.h"
#include "reader/search/search_hit.h"
#include "reader/search/search_query.h"

namespace tavro {

// A search stops after this many results: a list longer than that is read
// by no one, and the search is better narrowed.
constexpr std::size_t kMaxSearchHits = 10000;

// How a search ended.
enum class SearchEnd {
  kComplete,
  kCancelled,
  kHitLimit,  // kMaxSearchHits found; more there may be
};

// What a search reports, each called on a worker thread: batches of hits;
// the BBSes searched so far of all; and once, after everything else, its
// end.
struct SearchEvents {
  std::function<void(std::vector<SearchHit>&& hits)> found;
  std::function<void(std::size_t searched, std::size_t total)> progress;
  std::function<void(SearchEnd end)> finished;
};

// How each BBS was answered, for the tests and the benchmarks.
struct SearchCounts {
  std::atomic<std::size_t> fromIndex{0};
  std::atomic<std::size_t> scanned{0};
};

class SearchRun {
 public:
  // Starts the search of the BBS directories (in the scope's order when
  // the query names one); `databasePath` is the index, which may be
  // missing. nullptr, with `error` set, when the regular expression does
  // not compile.
  static std::unique_ptr<SearchRun> Start(const SearchQuery& query,
                                          std::vector<std::string> directories,
                                          std::string databasePath, SearchEvents events,
                                          PatternError& error);
  // Cancels the search and waits for its workers.
  ~SearchRun();
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  // Workers stop at the next message; `finished` follows.
  void Cancel() { cancel_.store(true); }
  bool Done() const { return done_.load(); }
  const SearchCounts& Counts() const { return counts_; }

 private:
  SearchRun() = default;
  void Work();
  void SearchBbs(const std::string& directory, class SearchMatcher& matcher,
                 class SearchIndex* index);
  void Report(std::vector<SearchHit>& batch, bool force);

  SearchQuery query_;
  std::vector<std::string> directories_;
  std::string databasePath_;
  std::string expression_;  // for the index; empty for a regular expression
  SearchEvents events_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> limitReached_{false};
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> hits_{0};
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> searched_{0};
  std::atomic<std::size_t> working_{0};
  SearchCounts counts_;
  std::mutex report_;  // one batch reported at a time
  std::vector<std::thread> workers_;
};

}  // namespace tavro
