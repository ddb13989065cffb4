// Ctrl-A attribute codes over fuzzed texts: the runs are never empty, lie
// inside the text in order, and together are the text without its codes;
// a text with no 0x01 is one run of itself in the default attribute, and
// one that holds a code which sets an attribute is told apart.
//
// Input: the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/reading/ansi_screen.h"
#include "reader/reading/attribute_codes.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<AttributeRun> runs = SplitAttributeRuns(text);
  std::string joined;
  const char* last = text.data();
  for (const AttributeRun& run : runs) {
    FUZZ_CHECK(!run.text.empty());
    FUZZ_CHECK(run.text.data() >= last);
    FUZZ_CHECK(run.text.data() + run.text.size() <= text.data() + text.size());
    last = run.text.data() + run.text.size();
    joined.append(run.text);
  }
  const std::string without = WithoutAttributeCodes(text);
  FUZZ_CHECK(joined == without);
  FUZZ_CHECK(without.size() <= text.size());

  if (text.find('\x01') == std::string_view::npos) {
    FUZZ_CHECK(!HoldsAttributeCodes(text));
    FUZZ_CHECK(without == text);
    FUZZ_CHECK(runs.size() == (text.empty() ? 0u : 1u));
    if (!runs.empty()) FUZZ_CHECK(runs[0].attribute == kAnsiDefaultAttribute);
  }
  // Without codes, every run is in the attribute a text starts with.
  if (!HoldsAttributeCodes(text)) {
    for (const AttributeRun& run : runs) FUZZ_CHECK(run.attribute == kAnsiDefaultAttribute);
  }
  return 0;
}
