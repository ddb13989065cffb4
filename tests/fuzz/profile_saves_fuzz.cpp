// The profile saved in several sessions in a row: a fuzzed profile text and
// a run of writes, made once in one session and once split into sessions
// that each open the saved text again, give the same bytes. Every save
// writes the line ends the text already uses, and what one save adds reads
// back as the next session finds it.
//
// Input: the profile text, then for each write a byte (bit 0: a new session
// begins; bit 1: a block rather than a text; bits 2-3: the application, one
// of the reader's own, one other, or a name from the input), the
// application name when it comes from the input, the key and the value,
// each of these ended by the part mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/settings/profile_store.h"
#include "reader/settings/settings_io.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace tavro {
namespace {

constexpr std::size_t kMostWrites = 24;

struct Write {
  bool newSession = false;
  bool data = false;
  std::string app, key, value;
};

void Apply(Profile& profile, const Write& write) {
  if (write.data) {
    profile.WriteData(write.app, write.key, write.value.data(), write.value.size());
  } else {
    profile.WriteString(write.app, write.key, write.value);
  }
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  const std::string original = input.Part();
  std::vector<Write> writes;
  while (!input.Empty() && writes.size() < kMostWrites) {
    const std::uint8_t how = input.Byte();
    Write write{(how & 1) != 0, (how & 2) != 0, {}, {}, {}};
    switch ((how >> 2) & 3) {
      case 0:
        write.app = kApplicationName;
        break;
      case 1:
        write.app = "Other";
        break;
      default:
        write.app = input.Part();
        break;
    }
    write.key = input.Part();
    write.value = input.Part();
    writes.push_back(std::move(write));
  }

  ProfileText once(original);
  {
    Profile profile;
    FUZZ_CHECK(profile.Open(once));
    for (const Write& write : writes) Apply(profile, write);
    if (!profile.Close()) return 0;  // grown past what a profile may hold
  }
  ProfileText inTurn(original);
  Profile profile;
  FUZZ_CHECK(profile.Open(inTurn));
  for (const Write& write : writes) {
    if (write.newSession) {
      FUZZ_CHECK(profile.Close());
      FUZZ_CHECK(profile.Open(inTurn));
    }
    Apply(profile, write);
  }
  FUZZ_CHECK(profile.Close());
  FUZZ_CHECK(inTurn.Text() == once.Text());
  return 0;
}
