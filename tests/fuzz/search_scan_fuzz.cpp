// The search's reading of a BBS over a fuzzed Messages.Dat and HEADERS.DAT:
// the walk visits headers only, each once, in file order, with texts inside
// the file; a word search and a regular expression find exactly the same
// messages walking as when the hits' blocks are read one by one, as the
// index's answers are; every hit's match lies inside its line.
//
// Input: the search text (a part; its first byte chooses words or a regular
// expression and the fields), HEADERS.DAT (a part; empty for none), then
// Messages.Dat.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/search/bbs_messages.h"
#include "reader/search/search_matcher.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");
  fuzz::FuzzInput input(data, size);
  const std::string text = input.Part();
  const std::string headers = input.Part();
  const std::string messages = input.Rest();
  FUZZ_CHECK(testsupport::WriteFileBytes(JoinPath(directory, "Messages.Dat"), messages));
  if (!headers.empty()) {
    FUZZ_CHECK(testsupport::WriteFileBytes(JoinPath(directory, "HEADERS.DAT"), headers));
  }
  SearchQuery query;
  const std::uint8_t choice = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
  query.text = text.empty() ? std::string() : text.substr(1);
  query.regularExpression = choice & 0x10;
  query.fields = (choice & search_field::kAll) ? (choice & search_field::kAll) : search_field::kAll;
  PatternError error;
  std::optional<SearchMatcher> matcher = SearchMatcher::Make(query, error);
  if (!matcher) return 0;

  const std::atomic<bool> cancel{false};
  BbsMessages walked(directory);
  std::vector<std::int32_t> found;
  std::int64_t last = 0;
  walked.Walk(cancel, [&](const WalkedMessage& message) {
    FUZZ_CHECK(message.block > last);
    last = message.block;
    FUZZ_CHECK(IsMessageHeader(message.header, message.block, messages.size()));
    const std::uint64_t textStart = (static_cast<std::uint64_t>(message.block) + 1) * 128;
    FUZZ_CHECK(message.text.empty() || textStart + message.text.size() <= messages.size());
    SearchHit hit;
    if (matcher->Matches(message, &hit)) {
      found.push_back(message.block);
      FUZZ_CHECK(hit.matchStart + hit.matchLength <= hit.line.size());
      FUZZ_CHECK(hit.block == message.block);
    }
    return true;
  });
  // One by one, as the index's blocks are read.
  BbsMessages single(directory);
  for (const std::int32_t block : found) {
    WalkedMessage message;
    FUZZ_CHECK(single.At(block, message));
    FUZZ_CHECK(matcher->Matches(message, nullptr));
    SearchHit described;
    matcher->Describe(message, described);
    FUZZ_CHECK(described.matchStart + described.matchLength <= described.line.size());
  }
  return 0;
}
