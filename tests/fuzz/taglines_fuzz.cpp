// The tagline file from fuzzed bytes: every tagline is one line no longer
// than the limit, the current one lies in the list, and a tagline added to
// the file comes back at its end when the file is read again.
//
// Input: flags, the wrap column, the last tagline number, the tagline to
// add (a part), then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/compose/taglines.h"
#include "reader/files/control_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

void CheckTaglines(const TaglineChoice& choice, std::size_t limit) {
  const auto& taglines = *choice.taglines;
  FUZZ_CHECK(taglines.size() <= kMaxTaglines);
  FUZZ_CHECK(choice.current == 0 || choice.current < taglines.size());
  for (const std::string& tagline : taglines) {
    FUZZ_CHECK(!tagline.empty() || limit == 0);
    FUZZ_CHECK(tagline.size() <= limit && tagline.size() <= kTaglinePiece);
    FUZZ_CHECK(tagline.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  }
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  ProgramOptions options;
  options.prefs2.taglineStartLastUsed = flags & 1;
  options.prefs2.taglineRandom = (flags & 2) != 0;
  options.preferences.wrapColumn = input.Byte();
  options.lastTagNo = input.Word();
  const std::string added = input.Part();
  const std::string file = input.Rest();
  const std::string path = JoinPath(fuzz::ScratchDirectory(), kTaglineFileName);
  FUZZ_CHECK(testsupport::WriteFileBytes(path, file));
  const std::size_t limit = TaglineLimit(options);

  TaglineList list(fuzz::ScratchDirectory());
  list.StartTaglineLoad("the default tagline", options);
  const TaglineChoice first = list.WaitTaglines();
  CheckTaglines(first, limit);
  if (options.prefs2.taglineStartLastUsed && !options.prefs2.taglineRandom) {
    FUZZ_CHECK(first.current ==
               (options.lastTagNo < first.taglines->size() ? options.lastTagNo : 0));
  }
  const std::size_t count = first.taglines->size();
  FUZZ_CHECK(list.SetCurrentTagline(count, options));
  FUZZ_CHECK(!list.SetCurrentTagline(count + 1, options));
  list.PickRandomTagline(options);

  FUZZ_CHECK(list.AppendTagline(added));
  // Read again as a load reads it, without a thread of its own: under the
  // sanitizers each thread costs more than the rest of a run.
  const auto again = ReadTaglineFile(path, limit);
  FUZZ_CHECK(again.has_value());
  const TaglineChoice second{std::make_shared<const std::vector<std::string>>(*again), 0};
  CheckTaglines(second, limit);
  // The added text as one line, in pieces.
  std::string line = added.substr(0, added.find('\0'));
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::vector<std::string> expected(first.taglines->begin(), first.taglines->end());
  for (std::size_t at = 0; at < line.size() && expected.size() < kMaxTaglines; at += kTaglinePiece)
    expected.push_back(line.substr(at, std::min(kTaglinePiece, limit)));
  FUZZ_CHECK(*second.taglines == expected);
  return 0;
}
