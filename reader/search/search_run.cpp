#include "reader/search/search_run.h"

#include <algorithm>

#include "reader/search/bbs_messages.h"
#include "reader/search/search_index.h"
#include "reader/search/search_matcher.h"

namespace tavro {
namespace {

// Hits are handed on in batches of this many at most, and at the end of
// each BBS, so the list fills as the search goes without a report per hit.
constexpr std::size_t kBatch = 256;

}  // namespace

std::unique_ptr<SearchRun> SearchRun::Start(const SearchQuery& query,
                                            std::vector<std::string> directories,
                                            std::string databasePath, SearchEvents events,
                                            PatternError& error) {
  if (!SearchMatcher::Make(query, error)) return nullptr;
  std::unique_ptr<SearchRun> run(new SearchRun);
  run->query_ = query;
  if (!query.scope.bbsDirectory.empty()) {
    directories.erase(std::remove_if(directories.begin(), directories.end(),
                                     [&](const std::string& d) {
                                       return d != query.scope.bbsDirectory;
                                     }),
                      directories.end());
  }
  run->directories_ = std::move(directories);
  run->databasePath_ = std::move(databasePath);
  if (!query.regularExpression) {
    run->expression_ = IndexExpression(SearchTerms(query.text), query.fields);
  }
  run->events_ = std::move(events);
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::max<std::size_t>(1, std::min(cores, run->directories_.size()));
  run->working_ = workers;
  for (std::size_t i = 0; i < workers; ++i) run->workers_.emplace_back([r = run.get()] { r->Work(); });
  return run;
}

SearchRun::~SearchRun() {
  Cancel();
  for (std::thread& worker : workers_) worker.join();
}

void SearchRun::Report(std::vector<SearchHit>& batch, bool force) {
  if (batch.empty() || (!force && batch.size() < kBatch)) return;
  if (cancel_.load() && !limitReached_.load()) return;
  const std::lock_guard<std::mutex> lock(report_);
  if (events_.found) events_.found(std::move(batch));
  batch.clear();
}

void SearchRun::SearchBbs(const std::string& directory, SearchMatcher& matcher,
                          SearchIndex* index) {
  BbsMessages messages(directory);
  if (!messages.IsOpen()) return;
  const std::optional<std::uint16_t> conference = query_.scope.conference;
  std::vector<SearchHit> batch;
  const auto take = [&](const WalkedMessage& message, bool found) {
    if (conference && message.conference != *conference) return true;
    SearchHit hit;
    if (found) {
      matcher.Describe(message, hit);
    } else if (!matcher.Matches(message, &hit)) {
      return true;
    }
    hit.bbsDirectory = directory;
    if (hits_.fetch_add(1) >= kMaxSearchHits) {
      limitReached_.store(true);
      cancel_.store(true);
      return false;
    }
    batch.push_back(std::move(hit));
    Report(batch, false);
    return !cancel_.load(std::memory_order_relaxed);
  };
  if (index && !expression_.empty()) {
    if (const std::optional<std::vector<std::int32_t>> blocks =
            index->Find(directory, expression_)) {
      ++counts_.fromIndex;
      WalkedMessage message;
      for (const std::int32_t block : *blocks) {
        if (cancel_.load(std::memory_order_relaxed)) break;
        if (messages.At(block, message) && !take(message, true)) break;
      }
      Report(batch, true);
      return;
    }
  }
  ++counts_.scanned;
  messages.Walk(cancel_, [&](const WalkedMessage& message) { return take(message, false); });
  Report(batch, true);
}

void SearchRun::Work() {
  PatternError error;
  std::optional<SearchMatcher> matcher = SearchMatcher::Make(query_, error);
  std::unique_ptr<SearchIndex> index;
  if (!expression_.empty()) index = SearchIndex::OpenForSearch(databasePath_);
  const std::size_t total = directories_.size();
  while (matcher && !cancel_.load()) {
    const std::size_t i = next_++;
    if (i >= total) break;
    SearchBbs(directories_[i], *matcher, index.get());
    const std::size_t searched = ++searched_;
    if (events_.progress && !cancel_.load()) events_.progress(searched, total);
  }
  if (--working_ == 0) {
    done_.store(true);
    if (events_.finished) {
      events_.finished(limitReached_.load() ? SearchEnd::kHitLimit
                       : cancel_.load()     ? SearchEnd::kCancelled
                                            : SearchEnd::kComplete);
    }
  }
}

}  // namespace tavro
