// HEADERS.DAT over fuzzed bytes: the sections kept name headers that fit in
// Messages.Dat, one each, in order and found by Find; reading the bytes in
// two pieces, or from the file, keeps the same sections; values are trimmed
// lines; a zone is within the range a clock can have.
//
// Input: the Messages.Dat size in blocks and bytes past them, the most
// sections, where to cut the bytes in two, then HEADERS.DAT.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/files/control_file.h"
#include "reader/files/headers_dat.h"
#include "reader/files/messages_dat.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

bool SameEntry(const HeadersDatEntry& a, const HeadersDatEntry& b) {
  return a.headerOffset == b.headerOffset && a.sender == b.sender && a.to == b.to &&
         a.subject == b.subject && a.messageId == b.messageId && a.inReplyTo == b.inReplyTo &&
         a.whenWritten == b.whenWritten && a.whenImported == b.whenImported && a.tags == b.tags &&
         a.utf8 == b.utf8;
}

bool SameSections(const HeadersDat& a, const HeadersDat& b) {
  if (a.Count() != b.Count()) return false;
  for (std::size_t i = 0; i < a.Count(); ++i) {
    if (!SameEntry(a.Entries()[i], b.Entries()[i])) return false;
  }
  return true;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A kept value: no line end in it, no blank around it.
void CheckValue(std::string_view value) {
  if (value.empty()) return;
  FUZZ_CHECK(value.size() <= kMaxHeadersDatLine);
  FUZZ_CHECK(value.find('\n') == std::string_view::npos);
  FUZZ_CHECK(!Blank(value.front()) && !Blank(value.back()));
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  const std::uint64_t messagesSize = std::uint64_t{input.Word()} * kBlockSize + input.Byte() % 4;
  const std::size_t maxSections = input.Byte();
  const std::size_t cut = input.Word();
  const std::string bytes = input.Rest();

  const HeadersDat whole = ParseHeadersDat(bytes, messagesSize, maxSections);
  FUZZ_CHECK(whole.Count() <= maxSections);
  const auto& entries = whole.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HeadersDatEntry& entry = entries[i];
    FUZZ_CHECK(entry.headerOffset % kBlockSize == 0 && entry.headerOffset >= kBlockSize);
    FUZZ_CHECK(entry.headerOffset + kBlockSize <= messagesSize);
    FUZZ_CHECK(i == 0 || entries[i - 1].headerOffset < entry.headerOffset);
    FUZZ_CHECK(whole.Find(entry.headerOffset) == &entry);
    FUZZ_CHECK(whole.Find(entry.headerOffset + 1) == nullptr);
    for (std::string_view value :
         {entry.sender, entry.to, entry.subject, entry.messageId, entry.inReplyTo,
          entry.whenWritten, entry.whenImported, entry.tags}) {
      CheckValue(value);
    }
    if (const auto zone = ZoneMinutes(entry.whenWritten)) {
      FUZZ_CHECK(*zone > -15 * 60 && *zone < 15 * 60);
    }
  }

  HeadersDatParser parser(messagesSize, maxSections);
  const std::string_view view(bytes);
  const std::size_t at = cut % (bytes.size() + 1);
  parser.Feed(view.substr(0, at));
  parser.Feed(view.substr(at));
  FUZZ_CHECK(SameSections(parser.Finish(), whole));

  // Within kMinHeadersDatBytes the file is read to its end.
  if (bytes.size() <= kMinHeadersDatBytes) {
    const std::string directory = fuzz::FreshDirectory("bbs");
    FUZZ_CHECK(testsupport::WriteFileBytes(JoinPath(directory, "HEADERS.DAT"), bytes));
    const auto read = ReadHeadersDat(directory, messagesSize, maxSections);
    FUZZ_CHECK(read.has_value() && SameSections(*read, whole));
  }
  return 0;
}
