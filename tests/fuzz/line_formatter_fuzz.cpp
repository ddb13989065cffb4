// The line formatter over fuzzed text, width and prefix: every line starts
// with the prefix and holds no more characters than the width allows (tabs
// aside, which move to a tab stop), every line of the text gives output
// lines of its own (the pieces after the first starting with its quote),
// and no character but white space is lost, added or moved.
//
// Input: the width (a signed byte), the prefix's length and bytes, the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/compose/line_formatter.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Visible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (!IsWhiteSpace(c)) out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavro::fuzz::FuzzInput input(data, size);
  const int width = static_cast<std::int8_t>(input.Byte());
  std::string prefix = input.Bytes(input.Byte() % 8);
  std::replace(prefix.begin(), prefix.end(), '\n', ' ');  // a prefix is part of one line
  const std::string text = input.Rest();
  const std::string out = tavro::FormatText(text, width, prefix);

  const int usable = width - (prefix.empty() ? 0 : static_cast<int>(prefix.size()) + 1);
  const std::size_t limit = usable - 1 > 0 ? static_cast<std::size_t>(usable - 1) : 1;
  std::vector<std::string> bodies;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(out.find('\n', start), out.size());
    const std::string line = out.substr(start, end - start);
    FUZZ_CHECK(line.compare(0, prefix.size(), prefix) == 0);
    std::string body = line.substr(prefix.size());
    FUZZ_CHECK(static_cast<std::size_t>(body.size() - std::count(body.begin(), body.end(), '\t')) <=
               limit);
    bodies.push_back(std::move(body));
    if (end == out.size()) break;
    start = end + 1;
  }
  std::size_t next = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    std::string_view quote = tavro::LeadingQuote(line);
    if (quote.size() * 2 > limit) quote = {};
    FUZZ_CHECK(next < bodies.size());
    std::string seen = Visible(bodies[next++]);
    const std::string wanted = Visible(line);
    while (seen.size() < wanted.size() && next < bodies.size()) {
      FUZZ_CHECK(bodies[next].compare(0, quote.size(), quote) == 0);
      seen += Visible(bodies[next++].substr(quote.size()));
    }
    FUZZ_CHECK(seen == wanted);
    if (end == text.size()) break;
    start = end + 1;
  }
  // Blanks at a break that ends the text leave one empty line after it.
  FUZZ_CHECK(bodies.size() - next <= 1);
  return 0;
}
