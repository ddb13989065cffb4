// The reply summary over a fuzzed reply file and a fuzzed tag: the summary
// built holds whole entries without zero bytes, one per reply at most, and
// is read back from the packet's tag entry for entry; a tag of other bytes
// reads as the entries it holds whole, or as none.
//
// Input: the reply file (a part), then a tag value of the packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"
#include "reader/files/tags.h"
#include "reader/packing/reply_summary.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

// The tag on a packet file, read back as ReadReplySummary reads it; false
// when the tag could not be stored.
bool CheckTagReadsBack(const std::string& packet, const std::string& value) {
  if (SetTag(packet, kTagReplySummary, 0, value) != 0) return false;
  const auto entries = ReadReplySummary(packet);
  if (value.size() < kSummaryEntrySize) {
    FUZZ_CHECK(!entries);
    return true;
  }
  FUZZ_CHECK(entries && entries->size() == value.size() / kSummaryEntrySize);
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const std::string entry = value.substr(i * kSummaryEntrySize, kSummaryEntrySize);
    const SummaryEntry& read = (*entries)[i];
    const std::string number = entry.substr(0, header::kNumberWidth);
    FUZZ_CHECK(read.conference == static_cast<int>(std::strtol(number.c_str(), nullptr, 10)));
    FUZZ_CHECK(read.to == entry.substr(header::kNumberWidth, header::kNameWidth));
    FUZZ_CHECK(read.subject == entry.substr(header::kNumberWidth + header::kNameWidth));
  }
  return true;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("packet");
  fuzz::FuzzInput input(data, size);
  const std::string replies = input.Part();
  std::string tag = input.Rest().substr(0, kMaxSummaryEntries * kSummaryEntrySize);
  for (char& c : tag) c = c == '\0' ? ' ' : c;  // a tag value is a text

  const std::string replyPath = JoinPath(directory, "TESTBBS.MSG");
  FUZZ_CHECK(testsupport::WriteFileBytes(replyPath, replies));
  const std::string summary = BuildReplySummary(replyPath);
  FUZZ_CHECK(summary.size() % kSummaryEntrySize == 0);
  const std::size_t entries = summary.size() / kSummaryEntrySize;
  FUZZ_CHECK(entries <= kMaxSummaryEntries);
  FUZZ_CHECK(entries == 0 || entries < replies.size() / kBlockSize);
  FUZZ_CHECK(summary.find('\0') == std::string::npos);

  const std::string packet = JoinPath(directory, "TESTBBS.REP");
  FUZZ_CHECK(testsupport::WriteFileBytes(packet, "PK"));
  if (!summary.empty()) CheckTagReadsBack(packet, summary);
  if (!tag.empty()) CheckTagReadsBack(packet, tag);
  return 0;
}
