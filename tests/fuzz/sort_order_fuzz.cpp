// The display order over fuzzed headers and sort settings: always a
// permutation of the messages that the position lookups invert (the thread
// order with a depth for each); and, where the levels compare as an order
// (every key but the subject, whose width depends on both texts, and the
// thread order, which is not made of comparisons), sorted and stable.
//
// Input: six sort values, then 128-byte headers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reader/reading/sort_order.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  ReadingState state;
  bool ordered = true;
  for (SortKey& key : state.sort.key) {
    // Mostly the keys the dialog writes, sometimes any number.
    const std::uint8_t byte = input.Byte();
    key = static_cast<SortKey>(byte & 0x80 ? byte << 8 | byte : byte % 8);
    if (key == kSortSubject) ordered = false;
  }
  for (bool& descending : state.sort.descending) descending = input.Byte() % 8 != 0;
  const bool threads = state.sort.key[0] == kSortThread;
  // The thread order looks for message ids in the BBS directory: here there are none.
  state.directory = fuzz::ScratchDirectory();
  while (!input.Empty()) {
    MessageHeader header;
    const std::string bytes = input.Bytes(kBlockSize);
    std::memcpy(header.bytes, bytes.data(), bytes.size());
    state.headers.push_back(header);
  }
  state.headerCount = static_cast<std::uint16_t>(state.headers.size());
  state.headersReady.Post();
  SortMessages(state);

  const std::size_t count = state.headers.size();
  FUZZ_CHECK(state.order.size() == count);
  std::vector<bool> seen(count, false);
  for (std::size_t position = 0; position < count; ++position) {
    const std::uint16_t index = state.order[position];
    FUZZ_CHECK(index < count && !seen[index]);
    seen[index] = true;
    FUZZ_CHECK(OrderToIndex(state, static_cast<std::uint16_t>(position)) == index);
    FUZZ_CHECK(IndexToOrder(state, index) == position);
  }
  if (threads) FUZZ_CHECK(state.threadDepth.size() == count);
  if (!ordered || threads) return 0;
  for (std::size_t position = 1; position < count; ++position) {
    SortRecord a, b;
    a.sort = b.sort = state.sort;
    a.messageIndex = state.order[position - 1];
    b.messageIndex = state.order[position];
    a.header = state.headers[a.messageIndex];
    b.header = state.headers[b.messageIndex];
    const int r = CompareMessages(a, b);
    FUZZ_CHECK(r < 0 || (r == 0 && a.messageIndex < b.messageIndex));
  }
  return 0;
}
