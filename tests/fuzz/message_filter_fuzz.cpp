// The filter's matching over fuzzed search texts, settings and message
// texts: a field matches a plain text exactly where it holds it (A-Z folded
// unless case-sensitive); a stored text matches where one of the lines the
// reader shows does, the regular expression under its backtracking and
// stack limits.
//
// Input: the filter's check boxes (a byte: bits 0-3 the locations, 4 case
// sensitive, 5 regular expression), the search text (a part, at most the
// dialog's 255 bytes), then the stored text.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/files/message_text_source.h"
#include "reader/reading/message_filter.h"
#include "reader/reading/message_matcher.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace tavro {
namespace {

constexpr std::size_t kMostSearchText = 255;

bool Holds(std::string_view text, std::string_view needle, bool caseSensitive) {
  const auto fold = [caseSensitive](char c) {
    return caseSensitive || c < 'A' || c > 'Z' ? c : static_cast<char>(c - 'A' + 'a');
  };
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                     [&fold](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

// The lines of the stored text as the reader shows them, one at a time.
template <typename EachLine>
void ForEachShownLine(std::string_view stored, EachLine each) {
  const std::string_view shown = ShownText(stored);
  if (shown.empty()) return;  // no line, where "\xE3" is one empty line
  std::string lines;
  JoinShownLines(shown, lines);
  std::size_t start = 0;
  while (start <= lines.size()) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    each(std::string_view(lines).substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t boxes = input.Byte();
  FilterSettings settings;
  settings.flags = (boxes & 0x0F) | (boxes & 0x10 ? filter_flag::kCaseSensitive : 0) |
                   (boxes & 0x20 ? filter_flag::kRegularExpression : 0);
  settings.searchText = input.Part().substr(0, kMostSearchText);
  const std::string stored = input.Rest();
  const bool caseSensitive = (settings.flags & filter_flag::kCaseSensitive) != 0;

  PreparedFilter prepared = PrepareFilter(settings);
  FUZZ_CHECK((prepared.problem == FilterProblem::kNone) == prepared.matcher.has_value());
  if (settings.searchText.empty()) FUZZ_CHECK(prepared.problem == FilterProblem::kNoSearchText);
  if (!prepared.matcher) return 0;
  MessageMatcher& matcher = *prepared.matcher;

  bool anyLine = false, lineLimit = false;
  ForEachShownLine(stored, [&](std::string_view line) {
    const MatchResult result = matcher.MatchField(line);
    anyLine = anyLine || result == MatchResult::kMatch;
    lineLimit = lineLimit || result == MatchResult::kLimitHit;
  });
  const MatchResult text = matcher.MatchText(stored);
  if (!lineLimit && text != MatchResult::kLimitHit) {
    FUZZ_CHECK((text == MatchResult::kMatch) == anyLine);
  }
  if (ShownText(stored).empty()) FUZZ_CHECK(text == MatchResult::kNoMatch);

  if (!(settings.flags & filter_flag::kRegularExpression)) {
    const bool holds = Holds(stored, settings.searchText, caseSensitive);
    FUZZ_CHECK((matcher.MatchField(stored) == MatchResult::kMatch) == holds);
    const MessageMatcher plain = MessageMatcher::Plain(settings.searchText, caseSensitive);
    FUZZ_CHECK(!plain.IsCompiled());
  }
  return 0;
}
