// The search index: a cache in the home (Search.db) of every BBS's words,
// so that a word or phrase search across every BBS answers without reading
// the packets. One SQLite database; for each BBS a full-text table whose
// rows are its messages by header block, keeping only the index (the texts
// stay in Messages.Dat), and a row saying which Messages.Dat it was made
// from. Missing, damaged or of another version, the database is made anew.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/search/bbs_messages.h"

struct sqlite3;

namespace tavro {

// The database's file name in the home.
constexpr const char* kSearchDatabaseName = "Search.db";

class SearchIndex {
 public:
  // Opens the database at `path`, creating it; one that fails its
  // integrity check or has another version is removed and made again
  // (`rebuilt` says so). nullptr, with `error` set, when it cannot be made.
  static std::unique_ptr<SearchIndex> Open(const std::string& path, std::string& error,
                                           bool* rebuilt = nullptr);
  // A connection for searching an existing database as it is: no check,
  // nothing made. nullptr when there is none or it cannot be read.
  static std::unique_ptr<SearchIndex> OpenForSearch(const std::string& path);
  ~SearchIndex();
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  // Whether the BBS's messages are indexed as its Messages.Dat now is.
  bool IsCurrent(const std::string& directory);
  // Indexes the BBS's messages anew, in one transaction: a reader sees the
  // old rows or the new ones, and a crash leaves the old ones. False when
  // cancelled, when Messages.Dat cannot be read, or on a database error.
  bool IndexBbs(const std::string& directory, const std::atomic<bool>& cancel);
  // Forgets the BBS. True when it is gone from the index (or was never in).
  bool RemoveBbs(const std::string& directory);
  // The directories the index holds.
  std::vector<std::string> IndexedBbses();
  // The header blocks of the BBS's messages that the full-text expression
  // finds, in file order; nullopt when the BBS is not indexed as its
  // Messages.Dat now is, or the expression is refused.
  std::optional<std::vector<std::int32_t>> Find(const std::string& directory,
                                                const std::string& expression);

 private:
  explicit SearchIndex(sqlite3* db) : db_(db) {}
  struct BbsRow {
    std::int64_t id = 0;
    MessagesSignature signature;
  };
  std::optional<BbsRow> Row(const std::string& directory);
  bool Execute(const char* sql);

  sqlite3* db_;
};

}  // namespace tavro
