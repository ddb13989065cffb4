#include "reader/search/search_index.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reader/files/message_text_source.h"
#include "reader/platform/cp437.h"

namespace tavro {
namespace {

// Raised whenever the tables change their form; a database of another
// version is made again.
constexpr int kSchemaVersion = 1;

struct StatementFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

std::string TableOf(std::int64_t id) { return "m" + std::to_string(id); }

void Close(sqlite3* db) { sqlite3_close_v2(db); }

// The database and its write-ahead files gone, so that it can be made anew.
void RemoveDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// Opens the database, set for one writer and many readers: write-ahead
// logging, which keeps a committed index whole through a crash, and
// synchronous commits only at checkpoints (an index lost to a power cut is
// made again).
sqlite3* OpenConnection(const std::string& path, std::string& error) {
  // Mail is the user's alone: the file, and the write-ahead files that
  // take its mode, are made for the user only.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  ::close(fd);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    Close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 10000);
  return db;
}

bool IsSound(sqlite3* db) {
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    return false;
  }
  Statement version = Prepare(db, "PRAGMA user_version");
  if (!version || sqlite3_step(version.get()) != SQLITE_ROW) return false;
  const int found = sqlite3_column_int(version.get(), 0);
  version.reset();
  if (found == 0) {
    // New: make the tables.
    const std::string schema =
        "BEGIN;"
        "CREATE TABLE IF NOT EXISTS bbs(id INTEGER PRIMARY KEY, directory TEXT UNIQUE NOT NULL,"
        " size INTEGER NOT NULL, modified INTEGER NOT NULL);"
        "PRAGMA user_version=" +
        std::to_string(kSchemaVersion) + ";COMMIT;";
    return sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (found != kSchemaVersion) return false;
  Statement check = Prepare(db, "PRAGMA integrity_check(1)");
  if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return false;
  const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  return answer && std::string(answer) == "ok";
}

// A message's words as the index takes them: its lines joined by line
// feeds (0xE3 would be a letter in UTF-8), in UTF-8.
void IndexForm(std::string_view bytes, bool utf8, std::string& lines, std::string& out) {
  JoinShownLines(ShownText(bytes), lines, utf8);
  out = utf8 ? lines : Cp437ToUtf8(lines);
}
void FieldForm(std::string_view field, bool utf8, std::string& out) {
  out = utf8 ? std::string(field) : Cp437ToUtf8(field);
}

}  // namespace

std::unique_ptr<SearchIndex> SearchIndex::Open(const std::string& path, std::string& error,
                                               bool* rebuilt) {
  if (rebuilt) *rebuilt = false;
  sqlite3* db = OpenConnection(path, error);
  if (!db) return nullptr;
  if (!IsSound(db)) {
    Close(db);
    RemoveDatabase(path);
    if (rebuilt) *rebuilt = true;
    db = OpenConnection(path, error);
    if (!db) return nullptr;
    if (!IsSound(db)) {
      error = path + ": " + sqlite3_errmsg(db);
      Close(db);
      return nullptr;
    }
  }
  return std::unique_ptr<SearchIndex>(new SearchIndex(db));
}

std::unique_ptr<SearchIndex> SearchIndex::OpenForSearch(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    Close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 1000);
  Statement version = Prepare(db, "PRAGMA user_version");
  if (!version || sqlite3_step(version.get()) != SQLITE_ROW ||
      sqlite3_column_int(version.get(), 0) != kSchemaVersion) {
    version.reset();
    Close(db);
    return nullptr;
  }
  version.reset();
  return std::unique_ptr<SearchIndex>(new SearchIndex(db));
}

SearchIndex::~SearchIndex() { Close(db_); }

bool SearchIndex::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<SearchIndex::BbsRow> SearchIndex::Row(const std::string& directory) {
  Statement select = Prepare(db_, "SELECT id, size, modified FROM bbs WHERE directory = ?");
  if (!select) return std::nullopt;
  sqlite3_bind_text(select.get(), 1, directory.data(), static_cast<int>(directory.size()),
                    SQLITE_STATIC);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  BbsRow row;
  row.id = sqlite3_column_int64(select.get(), 0);
  row.signature.size = static_cast<std::uint64_t>(sqlite3_column_int64(select.get(), 1));
  row.signature.modifiedNanoseconds = sqlite3_column_int64(select.get(), 2);
  return row;
}

bool SearchIndex::IsCurrent(const std::string& directory) {
  const std::optional<BbsRow> row = Row(directory);
  const std::optional<MessagesSignature> now = SignatureOfMessages(directory);
  return row && now && row->signature == *now;
}

std::vector<std::string> SearchIndex::IndexedBbses() {
  std::vector<std::string> directories;
  Statement select = Prepare(db_, "SELECT directory FROM bbs ORDER BY directory");
  while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    directories.emplace_back(text ? text : "");
  }
  return directories;
}

bool SearchIndex::RemoveBbs(const std::string& directory) {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  bool done = true;
  if (const std::optional<BbsRow> row = Row(directory)) {
    const std::string drop = "DROP TABLE IF EXISTS " + TableOf(row->id);
    Statement remove = Prepare(db_, "DELETE FROM bbs WHERE id = ?");
    done = Execute(drop.c_str()) && remove;
    if (done) {
      sqlite3_bind_int64(remove.get(), 1, row->id);
      done = sqlite3_step(remove.get()) == SQLITE_DONE;
    }
  }
  if (done && Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

bool SearchIndex::IndexBbs(const std::string& directory, const std::atomic<bool>& cancel) {
  const std::optional<MessagesSignature> before = SignatureOfMessages(directory);
  if (!before) return false;
  if (!Execute("BEGIN IMMEDIATE")) return false;
  bool done = true;
  if (const std::optional<BbsRow> row = Row(directory)) {
    const std::string drop = "DROP TABLE IF EXISTS " + TableOf(row->id) +
                             "; DELETE FROM bbs WHERE id = " + std::to_string(row->id);
    done = Execute(drop.c_str());
  }
  Statement add = Prepare(db_, "INSERT INTO bbs(directory, size, modified) VALUES(?, ?, ?)");
  done = done && add;
  if (done) {
    sqlite3_bind_text(add.get(), 1, directory.data(), static_cast<int>(directory.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(add.get(), 2, static_cast<sqlite3_int64>(before->size));
    sqlite3_bind_int64(add.get(), 3, before->modifiedNanoseconds);
    done = sqlite3_step(add.get()) == SQLITE_DONE;
  }
  const std::string table = TableOf(sqlite3_last_insert_rowid(db_));
  // Contentless: the texts stay in Messages.Dat, the index holds only
  // where each word occurs. Letters are folded to lower case and stripped
  // of their accents.
  const std::string create = "CREATE VIRTUAL TABLE " + table +
                             " USING fts5(sender, recipient, subject, body, content='',"
                             " tokenize='unicode61 remove_diacritics 2')";
  done = done && Execute(create.c_str());
  Statement insert;
  if (done) {
    insert = Prepare(db_, "INSERT INTO " + table +
                              "(rowid, sender, recipient, subject, body) VALUES(?, ?, ?, ?, ?)");
    done = static_cast<bool>(insert);
  }
  if (done) {
    std::string lines, body, from, to, subject;
    BbsMessages messages(directory);
    const bool walked = messages.Walk(cancel, [&](const WalkedMessage& message) {
      const bool utf8 = message.fields.utf8;
      FieldForm(message.fields.from, utf8, from);
      FieldForm(message.fields.to, utf8, to);
      FieldForm(message.fields.subject, utf8, subject);
      IndexForm(message.text, utf8, lines, body);
      sqlite3_stmt* s = insert.get();
      sqlite3_bind_int64(s, 1, message.block);
      sqlite3_bind_text(s, 2, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 3, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 4, subject.data(), static_cast<int>(subject.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 5, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
      done = sqlite3_step(s) == SQLITE_DONE;
      sqlite3_reset(s);
      return done;
    });
    // A packet unpacked again while it was read is indexed again later.
    done = done && walked && !cancel.load() && SignatureOfMessages(directory) == before;
  }
  insert.reset();
  if (done && Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

std::optional<std::vector<std::int32_t>> SearchIndex::Find(const std::string& directory,
                                                           const std::string& expression) {
  const std::optional<BbsRow> row = Row(directory);
  const std::optional<MessagesSignature> now = SignatureOfMessages(directory);
  if (!row || !now || !(row->signature == *now)) return std::nullopt;
  const std::string table = TableOf(row->id);
  Statement select =
      Prepare(db_, "SELECT rowid FROM " + table + " WHERE " + table + " MATCH ? ORDER BY rowid");
  if (!select) return std::nullopt;
  sqlite3_bind_text(select.get(), 1, expression.data(), static_cast<int>(expression.size()),
                    SQLITE_STATIC);
  std::vector<std::int32_t> blocks;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    blocks.push_back(static_cast<std::int32_t>(sqlite3_column_int64(select.get(), 0)));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return blocks;
}

}  // namespace tavro
