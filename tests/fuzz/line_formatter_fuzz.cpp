// The line formatter over fuzzed text, width and prefix: every line starts
// with the prefix and holds no more characters than the width allows (tabs
// aside, which move to a tab stop), and no character but white space is
// lost, added or moved.
//
// Input: the width (a signed byte), the prefix's length and bytes, the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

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
  std::string bodies;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(out.find('\n', start), out.size());
    const std::string line = out.substr(start, end - start);
    FUZZ_CHECK(line.compare(0, prefix.size(), prefix) == 0);
    const std::string body = line.substr(prefix.size());
    FUZZ_CHECK(static_cast<std::size_t>(body.size() - std::count(body.begin(), body.end(), '\t')) <=
               limit);
    bodies += body;
    if (end == out.size()) break;
    start = end + 1;
  }
  FUZZ_CHECK(Visible(bodies) == Visible(text));
  return 0;
}
