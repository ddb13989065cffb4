/*
 * Runs searches over BBS directories written to a temporary home and compares what they find with
 * and without a usable index. The fixture makes that home the working directory, since BBSes are
 * named by bare directory names while the database gets its full path. Tests mostly write the
 * BBSes, let an IndexWorker fill the database and wait until it is idle, then call Search, which
 * turns the callbacks of a SearchRun into one blocking result. The counts fromIndex and scanned
 * tell which way the BBSes were answered, so a right answer by the wrong way is noticed too. The
 * cancel test drives a SearchRun itself, and the kill test indexes in a forked child.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <signal.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "reader/search/index_worker.h"
#include "reader/search/search_index.h"
#include "reader/search/search_query.h"
#include "reader/search/search_run.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// The terms of each case feed IndexExpression, so splitting and quoting are checked in one chain.
// Every term ends up in double quotes with its inner quotes doubled: a"b becomes "a""b", and NOT
// and OR lose their meaning as operators. Without terms, or with no field chosen, the expression
// is empty.
TEST(SearchQueryTest, TermsAndTheIndexExpressionKeepEveryTermLiteral) {
  // One case a line, as the table reads.
  // clang-format off
  const struct {
    const char* text;
    std::vector<std::string> terms;
    std::uint32_t fields;
    const char* expression;
  } cases[] = {
      {"modem 2400", {"modem", "2400"}, search_field::kAll,
       "{sender recipient subject body} : (\"modem\" AND \"2400\")"},
      {"  \"baud modem\"  fast ", {"baud modem", "fast"}, search_field::kSubject,
       "{subject} : (\"baud modem\" AND \"fast\")"},
      // Operators and quotes of the full-text syntax are words here.
      {"NOT a\"b OR", {"NOT", "a\"b", "OR"}, search_field::kFrom | search_field::kText,
       "{sender body} : (\"NOT\" AND \"a\"\"b\" AND \"OR\")"},
      {"\"unclosed phrase", {"unclosed phrase"}, search_field::kTo,
       "{recipient} : (\"unclosed phrase\")"},
      {"   ", {}, search_field::kAll, ""},
      {"word", {"word"}, 0, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SearchTerms(c.text), c.terms);
    EXPECT_EQ(IndexExpression(SearchTerms(c.text), c.fields), c.expression);
  }
}

// A home with BBS directories, an index in it, and searches run to their end.
class SearchHome : public ::testing::Test {
 protected:
  // BBS directories are passed by bare name, so they resolve only while the home is the working
  // directory.
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    ASSERT_EQ(::chdir(home_.Path().c_str()), 0);
  }
  // Runs before home_ is destroyed, so the process no longer stands in the directory by then.
  void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }

  std::string Database() const { return home_.File(kSearchDatabaseName); }

  // Writes the packet as an unpacked directory, and adds Headers.Dat only when text for it is
  // given. A failed ASSERT in here marks the test as failed but returns from this helper alone;
  // the calling test goes on.
  void WriteBbs(const std::string& id, const std::vector<MessageSpec>& messages,
                const std::string& headersDat = {}) {
    testsupport::ControlSpec control;
    control.bbsId = id;
    control.conferences = {{0, "Main Board"}, {7, "Modems and Hardware"}};
    PacketBuilder packet(control);
    for (const MessageSpec& m : messages) packet.Add(m);
    if (!headersDat.empty()) packet.AddFile("Headers.Dat", headersDat);
    // An empty result from MakeDirectory is accepted if the directory is already there, so a test
    // can write the same BBS twice.
    ASSERT_FALSE(home_.MakeDirectory(id).empty() && !IsDirectory(id));
    ASSERT_TRUE(packet.WriteDirectory(home_.File(id)));
  }
  static bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  // fromIndex and scanned count BBSes, not messages: a word search of ALPHA and BETA gives 2 in
  // one of them.
  struct Outcome {
    std::vector<SearchHit> hits;
    SearchEnd end = SearchEnd::kComplete;
    std::size_t fromIndex = 0, scanned = 0;
  };
  // Starts a run and blocks until its finished callback. The callbacks refer to locals of this
  // function; run is declared after them and so is destroyed before them.
  Outcome Search(SearchQuery query, std::vector<std::string> directories,
                 const std::string& database) {
    Outcome outcome;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    SearchEvents events;
    // Hits come in batches, which are appended under the lock that the waiting thread also uses.
    events.found = [&](std::vector<SearchHit>&& hits) {
      const std::lock_guard<std::mutex> lock(mutex);
      for (SearchHit& hit : hits) outcome.hits.push_back(std::move(hit));
    };
    events.finished = [&](SearchEnd end) {
      const std::lock_guard<std::mutex> lock(mutex);
      outcome.end = end;
      done = true;
      ended.notify_all();
    };
    PatternError error;
    std::unique_ptr<SearchRun> run =
        SearchRun::Start(query, std::move(directories), database, events, error);
    // An EXPECT with an early return, because ASSERT works only in functions that return void.
    EXPECT_TRUE(run) << error.message;
    if (!run) return outcome;
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a search that ended before the wait began, as well as spurious wakeups.
    ended.wait(lock, [&] { return done; });
    lock.unlock();
    outcome.fromIndex = run->Counts().fromIndex;
    outcome.scanned = run->Counts().scanned;
    return outcome;
  }
  // Each hit as "BBS:subject", sorted.
  static std::set<std::string> Found(const Outcome& outcome) {
    // A set drops order and repeats, so two hits with the same BBS and subject count as one here;
    // tests that care about the number look at hits.
    std::set<std::string> found;
    for (const SearchHit& hit : outcome.hits) found.insert(hit.bbsDirectory + ":" + hit.subject);
    return found;
  }

  TempDir home_;
};

MessageSpec Message(std::string from, std::string subject, std::string text,
                    std::uint16_t conference = 0) {
  MessageSpec m;
  m.from = std::move(from);
  m.subject = std::move(subject);
  m.text = std::move(text);
  m.conference = conference;
  return m;
}

// Every case runs twice, with the filled database and with one that does not exist, and must find
// the same messages both times.
TEST_F(SearchHome, IndexAndScanFindTheSameWordsPhrasesFieldsAndExpressions) {
  WriteBbs("ALPHA", {Message("ANNA MODEM", "Picnic", "Who brings the salad?\n"),
                     Message("BOB", "Hardware", "My 2400-baud modem died.\nAny ideas?\n", 7),
                     Message("CAROL", "Re: Hardware", "Try a null modem cable.\n", 7)});
  // A UTF-8 message, as HEADERS.DAT marks one: its subject and text are
  // searched in UTF-8, and the index folds the accent away.
  const std::string greetings = std::string("Gr\xC3\xBC\xC3\x9F") + "e";
  // The last e of greetings is joined on separately, because a hex escape swallows all hex digits
  // that follow: \x9Fe would be read as one value too large for a char.
  WriteBbs("BETA",
           {Message("DAVE", greetings, "Sch\xC3\xB6ne " + greetings + " aus K\xC3\xB6ln\n")},
           "[80]\nUtf8: true\nSubject: " + greetings + "\n");
  // The cases below search ALPHA and BETA alone, so the generated text cannot change their
  // expected sets.
  packetgen::GeneratorOptions generated;
  generated.messages = 300;
  generated.bbsId = "LAKESIDE";
  ASSERT_TRUE(home_.MakeDirectory("LAKESIDE").size());
  ASSERT_TRUE(packetgen::GeneratePacket(generated).WriteDirectory(home_.File("LAKESIDE")));
  const std::vector<std::string> bbses = {"ALPHA", "BETA", "LAKESIDE"};
  {
    // Without WaitIdle the searches could start before the rows are written, and fromIndex would
    // fall short. The block ends the worker before the first search.
    IndexWorker worker(Database());
    worker.Refresh(bbses);
    worker.WaitIdle();
  }

  // One case a line, as the table reads.
  // clang-format off
  const struct {
    // Separate words must all occur: "modem died" finds Hardware alone, though two other messages
    // have "modem". Case is ignored, as "modem" also finds the sender ANNA MODEM.
    const char* text;
    // Patterns are matched line by line: "^Any id" finds "Any ideas?", the second line of its
    // message.
    bool regular;
    std::uint32_t fields;
    std::set<std::string> found;  // among ALPHA and BETA
  } cases[] = {
      {"modem", false, search_field::kAll,
       {"ALPHA:Picnic", "ALPHA:Hardware", "ALPHA:Re: Hardware"}},
      {"modem", false, search_field::kText, {"ALPHA:Hardware", "ALPHA:Re: Hardware"}},
      {"modem", false, search_field::kFrom, {"ALPHA:Picnic"}},
      {"\"null modem\"", false, search_field::kAll, {"ALPHA:Re: Hardware"}},
      {"modem died", false, search_field::kAll, {"ALPHA:Hardware"}},
      {"HARDWARE", false, search_field::kSubject, {"ALPHA:Hardware", "ALPHA:Re: Hardware"}},
      {"K\xC3\xB6ln", false, search_field::kAll, {"BETA:Gr\xC3\xBC\xC3\x9F" "e"}},
      {"^Any id", true, search_field::kAll, {"ALPHA:Hardware"}},
      {"salad\\?$", true, search_field::kText, {"ALPHA:Picnic"}},
      {"nowhere-at-all", false, search_field::kAll, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SearchQuery query;
    query.text = c.text;
    query.regularExpression = c.regular;
    query.fields = c.fields;
    const Outcome indexed = Search(query, {"ALPHA", "BETA"}, Database());
    const Outcome scanned = Search(query, {"ALPHA", "BETA"}, home_.File("missing.db"));
    EXPECT_EQ(Found(indexed), c.found);
    EXPECT_EQ(Found(scanned), c.found);
    // A regular expression is not answered from the index even when the index is current, so both
    // BBSes are scanned then.
    EXPECT_EQ(indexed.fromIndex, c.regular ? 0u : 2u);
    EXPECT_EQ(scanned.scanned, 2u);
  }

  // The hit shows the matching line with the match marked, in UTF-8.
  SearchQuery died;
  died.text = "died";
  const Outcome outcome = Search(died, bbses, Database());
  // LAKESIDE is searched as well, so this also relies on the generator never writing "died".
  ASSERT_EQ(outcome.hits.size(), 1u);
  const SearchHit& hit = outcome.hits[0];
  EXPECT_EQ(hit.line, "My 2400-baud modem died.");
  // Start and length count bytes of the UTF-8 line, as substr does; here they are 19 and 4.
  EXPECT_EQ(hit.line.substr(hit.matchStart, hit.matchLength), "died");
  EXPECT_EQ(hit.conference, 7);
  EXPECT_EQ(hit.from, "BOB");

  // One conference of one BBS.
  SearchQuery scoped;
  scoped.text = "modem";
  // Conference 0 is a real choice and must not be taken for "no conference", which would also
  // bring in the two messages of conference 7.
  scoped.scope = {"ALPHA", std::uint16_t{0}};
  EXPECT_EQ(Found(Search(scoped, bbses, Database())), std::set<std::string>{"ALPHA:Picnic"});

  // The generated BBS is searched by the index too, and agrees with the scan.
  SearchQuery common;
  common.text = "the";
  common.fields = search_field::kText;
  const Outcome all = Search(common, {"LAKESIDE"}, Database());
  EXPECT_EQ(all.fromIndex, 1u);
  EXPECT_GT(all.hits.size(), 100u);
  EXPECT_EQ(all.end, SearchEnd::kComplete);
}

// The packet holds 500 messages more than the limit and the pattern matches any character, so the
// run must cut off at exactly kMaxSearchHits.
TEST_F(SearchHome, ASearchStopsAtItsLimitOfResultsAndSaysSo) {
  packetgen::GeneratorOptions options;
  options.messages = static_cast<std::uint32_t>(kMaxSearchHits) + 500;
  options.bbsId = "HUGE";
  ASSERT_TRUE(home_.MakeDirectory("HUGE").size());
  ASSERT_TRUE(packetgen::GeneratePacket(options).WriteDirectory(home_.File("HUGE")));
  SearchQuery everything;
  everything.text = ".";
  everything.regularExpression = true;
  const Outcome outcome = Search(everything, {"HUGE"}, Database());
  EXPECT_EQ(outcome.end, SearchEnd::kHitLimit);
  EXPECT_EQ(outcome.hits.size(), kMaxSearchHits);
}

TEST_F(SearchHome, DeletedAndUnpackedAgainBbsesAreSearchedAsTheyNowAre) {
  {
    // A home without a BBS gets no database.
    IndexWorker idle(Database());
    idle.Refresh({});
    idle.WaitIdle();
  }
  EXPECT_NE(::access(Database().c_str(), F_OK), 0);
  WriteBbs("ALPHA", {Message("ANNA", "Old news", "the zeppelin has landed\n")});
  WriteBbs("BETA", {Message("BOB", "Other", "a zeppelin elsewhere\n")});
  IndexWorker worker(Database());
  worker.Refresh({"ALPHA", "BETA"});
  worker.WaitIdle();
  SearchQuery query;
  query.text = "zeppelin";
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Found(Search(query, {"ALPHA", "BETA"}, Database())),
            (std::set<std::string>{"ALPHA:Old news", "BETA:Other"}));

  // BETA deleted: its rows go in the same step.
  ASSERT_EQ(std::system(("rm -rf '" + home_.File("BETA") + "'").c_str()), 0);
  // No WaitIdle follows, unlike after Refresh and Index: the rows must be gone when Remove
  // returns.
  EXPECT_TRUE(worker.Remove("BETA"));
  EXPECT_EQ(SearchIndex::OpenForSearch(Database())->IndexedBbses(),
            std::vector<std::string>{"ALPHA"});
  EXPECT_EQ(Found(Search(query, {"ALPHA"}, Database())), std::set<std::string>{"ALPHA:Old news"});

  // ALPHA unpacked again: before its index is made anew the scan answers
  // from the new packet, after it the index does; the old message is gone.
  WriteBbs("ALPHA", {Message("ANNA", "New news", "another zeppelin today\n"),
                     Message("ANNA", "More", "nothing to see\n")});
  // The index still holds the rows of the old ALPHA, and "Old news" has the word too. Using those
  // stale rows would show up as the wrong subject.
  const Outcome before = Search(query, {"ALPHA"}, Database());
  EXPECT_EQ(Found(before), std::set<std::string>{"ALPHA:New news"});
  EXPECT_EQ(before.scanned, 1u);
  worker.Index("ALPHA");
  worker.WaitIdle();
  const Outcome after = Search(query, {"ALPHA"}, Database());
  EXPECT_EQ(Found(after), std::set<std::string>{"ALPHA:New news"});
  EXPECT_EQ(after.fromIndex, 1u);
}

TEST_F(SearchHome, ADamagedIndexIsMadeAgainWhileTheScanAnswers) {
  WriteBbs("ALPHA", {Message("ANNA", "Hello", "the quick brown fox\n")});
  ASSERT_TRUE(testsupport::WriteFileBytes(Database(), std::string(8192, 'x')));
  SearchQuery query;
  query.text = "fox";
  // Searched before anything has repaired the file, so the search itself must cope with a database
  // it cannot read and scan instead.
  const Outcome damaged = Search(query, {"ALPHA"}, Database());
  EXPECT_EQ(Found(damaged), std::set<std::string>{"ALPHA:Hello"});
  EXPECT_EQ(damaged.scanned, 1u);

  std::string error;
  bool rebuilt = false;
  // The returned index is a temporary, closed again at the end of this statement, before the
  // worker opens the same file.
  ASSERT_TRUE(SearchIndex::Open(Database(), error, &rebuilt)) << error;
  EXPECT_TRUE(rebuilt);
  {
    IndexWorker worker(Database());
    worker.Refresh({"ALPHA"});
    worker.WaitIdle();
  }
  EXPECT_EQ(Search(query, {"ALPHA"}, Database()).fromIndex, 1u);
  // rebuilt is still true from the first Open, so Open has to set it to false itself when the file
  // is sound.
  ASSERT_TRUE(SearchIndex::Open(Database(), error, &rebuilt));
  EXPECT_FALSE(rebuilt);
  // Mail is the user's alone.
  struct stat info {};
  ASSERT_EQ(::stat(Database().c_str(), &info), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Covers 8 BBSes of 4000 messages each, with no index built. Both the finished callback and the
// teardown of the run must come within a second of the request.
TEST_F(SearchHome, ACancelledSearchStopsAtOnce) {
  std::vector<std::string> bbses;
  for (int i = 0; i < 8; ++i) {
    const std::string id = "BIG" + std::to_string(i);
    packetgen::GeneratorOptions options;
    options.messages = 4000;
    options.bbsId = id;
    options.seed = static_cast<std::uint32_t>(i + 1);
    ASSERT_TRUE(home_.MakeDirectory(id).size());
    ASSERT_TRUE(packetgen::GeneratePacket(options).WriteDirectory(home_.File(id)));
    bbses.push_back(id);
  }
  SearchQuery query;
  // Backtracks on every line and matches none.
  query.text = "(\\w+\\s?)+zzzz$";
  query.regularExpression = true;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  // Starts as kComplete, so kCancelled can only come from the callback.
  SearchEnd end = SearchEnd::kComplete;
  SearchEvents events;
  events.finished = [&](SearchEnd e) {
    const std::lock_guard<std::mutex> lock(mutex);
    end = e;
    done = true;
    ended.notify_all();
  };
  PatternError error;
  std::unique_ptr<SearchRun> run = SearchRun::Start(query, bbses, Database(), events, error);
  ASSERT_TRUE(run);
  // Gives the search time to get going, so that the cancel meets it at work.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto asked = std::chrono::steady_clock::now();
  run->Cancel();
  // Locked only after Cancel, since a finished callback made during that call needs this mutex.
  std::unique_lock<std::mutex> lock(mutex);
  // A bound far above the stop's real time, which catches a search that
  // goes on to its end (seconds here).
  EXPECT_TRUE(ended.wait_for(lock, std::chrono::seconds(1), [&] { return done; }));
  EXPECT_EQ(end, SearchEnd::kCancelled);
  // Released before the reset, so that no callback can block on this thread while it tears the run
  // down.
  lock.unlock();
  run.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
}

// SMALL is indexed completely first; after each kill it must still be current and answered from
// the index. How far LARGE got is left open.
TEST_F(SearchHome, AKillWhileIndexingLeavesADatabaseThatOpens) {
  WriteBbs("SMALL", {Message("ANNA", "Kept", "a word that stays\n")});
  {
    IndexWorker worker(Database());
    worker.Refresh({"SMALL"});
    worker.WaitIdle();
  }
  packetgen::GeneratorOptions options;
  options.messages = 20000;
  options.bbsId = "LARGE";
  ASSERT_TRUE(home_.MakeDirectory("LARGE").size());
  ASSERT_TRUE(packetgen::GeneratePacket(options).WriteDirectory(home_.File("LARGE")));
  // The delays hit the indexing at different stages, and each round goes on with the database the
  // last kill left.
  for (const int delayMs : {5, 30, 80}) {
    SCOPED_TRACE(delayMs);
    // The worker above is already gone, so none of its threads is running at the fork; a child
    // gets only the thread that calls fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit and so skips the test's teardown and exit handlers. If it is
    // done before the kill, it stays a zombie until waitpid, so the signal cannot reach another
    // process.
    if (child == 0) {
      std::string error;
      std::unique_ptr<SearchIndex> index = SearchIndex::Open(Database(), error);
      std::atomic<bool> never{false};
      if (index) index->IndexBbs("LARGE", never);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is dead, with its files closed, before the database is
    // opened here.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string error;
    // Starts as true, so the check below passes only if Open reports that it kept the file.
    bool rebuilt = true;
    std::unique_ptr<SearchIndex> index = SearchIndex::Open(Database(), error, &rebuilt);
    ASSERT_TRUE(index) << error;
    EXPECT_FALSE(rebuilt);
    EXPECT_TRUE(index->IsCurrent("SMALL"));
    SearchQuery query;
    query.text = "stays";
    EXPECT_EQ(Search(query, {"SMALL"}, Database()).fromIndex, 1u);
  }
}

}  // namespace
}  // namespace tavro
