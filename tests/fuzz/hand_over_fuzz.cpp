// The request a later start hands to the running reader: whatever arrives,
// and every prefix of it, parses as incomplete, complete or malformed,
// never past the limits; a complete one encodes back to its bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/shell/reader_instance.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  using State = HandOverParse::State;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // As the bytes arrive in pieces: once malformed, always malformed.
  bool malformed = false;
  for (std::size_t length = 0; length <= bytes.size(); length += 1 + length / 8) {
    const HandOverParse parse = DecodeHandOver(bytes.substr(0, length));
    FUZZ_CHECK(!malformed || parse.state == State::Malformed);
    malformed = parse.state == State::Malformed;
    FUZZ_CHECK(parse.state == State::Complete || parse.paths.empty());
  }
  const HandOverParse whole = DecodeHandOver(bytes);
  if (whole.state == State::Complete) {
    FUZZ_CHECK(EncodeHandOver(whole.paths) == bytes);
    FUZZ_CHECK(bytes.size() <= kHandOverLimit);
  }
  return 0;
}
