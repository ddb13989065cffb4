// The thread order over fuzzed headers, ids and sort settings: every
// message shown once; depths that start each thread at 0 and go down one
// level at a time; and without ids, references or "Re:" subjects, no
// message answers another.
//
// Input: six sort values, a flag byte (bit 0: follow references), the
// number of messages with ids, the Message-ID and In-Reply-To of each
// (parts), then 128-byte headers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reader/reading/thread_order.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace tavro {
namespace {

bool StartsWithRe(const MessageHeader& header) {
  const std::string subject = HeaderField(header, header::kSubject, header::kNameWidth);
  return subject.size() >= 3 && (subject[0] == 'R' || subject[0] == 'r') &&
         (subject[1] == 'E' || subject[1] == 'e') && subject[2] == ':';
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  SortOrder sort = {};
  for (SortKey& key : sort.key) {
    const std::uint8_t byte = input.Byte();
    key = static_cast<SortKey>(byte & 0x80 ? byte << 8 | byte : byte % 8);
  }
  for (bool& descending : sort.descending) descending = input.Byte() % 8 != 0;
  const bool byReference = input.Flag();
  std::vector<MessageIds> ids(input.Byte() % 64);
  bool anyLink = false;
  for (MessageIds& message : ids) {
    message.messageId = input.Part();
    message.inReplyTo = input.Part();
    anyLink = anyLink || !message.inReplyTo.empty();
  }
  std::vector<MessageHeader> headers;
  while (!input.Empty()) {
    MessageHeader header;
    const std::string bytes = input.Bytes(kBlockSize);
    std::memcpy(header.bytes, bytes.data(), bytes.size());
    for (const std::size_t field : {header::kTo, header::kFrom, header::kSubject}) {
      TrimField(header.bytes + field);  // as the loaded headers are
    }
    anyLink = anyLink || StartsWithRe(header) || byReference;
    headers.push_back(header);
  }

  const ThreadOrder thread = OrderThreads(headers, headers.size(), ids, sort, byReference);
  const std::size_t count = headers.size();
  FUZZ_CHECK(thread.order.size() == count && thread.depth.size() == count &&
             thread.parentMissing.size() == count);
  std::vector<bool> seen(count, false);
  for (std::size_t position = 0; position < count; ++position) {
    const std::uint16_t index = thread.order[position];
    FUZZ_CHECK(index < count && !seen[index]);
    seen[index] = true;
    const std::uint16_t depth = thread.depth[position];
    FUZZ_CHECK(position == 0 ? depth == 0 : depth <= thread.depth[position - 1] + 1);
    if (!anyLink) FUZZ_CHECK(depth == 0);
    // A message whose parent is missing starts its thread.
    if (thread.parentMissing[position]) FUZZ_CHECK(depth == 0);
  }
  return 0;
}
