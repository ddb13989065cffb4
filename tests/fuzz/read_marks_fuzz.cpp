// The read-state files of a BBS directory (LastRead.Dat, AmtRead.Dat and a
// view's read flags) over fuzzed contents and a fuzzed conference list: the
// tables read what the files hold, writes change their own slot alone, and
// the flags of a view load, save and load back the same.
//
// Input: a conference count and numbers, the view, its message count, a
// value to write, then LastRead.Dat, AmtRead.Dat and the read flags file
// (parts; a part starting with 'X' stands for a missing file).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/reading/read_marks.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr std::size_t kMostConferences = 40;
constexpr std::uint16_t kMostMessages = 600;

// The 16-bit value at `slot` of the file's bytes; 0 past their end.
std::uint16_t Stored(const std::string& bytes, std::size_t slot) {
  if (2 * slot + 1 >= bytes.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * slot]) |
                                    static_cast<unsigned char>(bytes[2 * slot + 1]) << 8);
}

// The part as a file: written, or left missing.
void PutFile(const std::string& path, const std::string& part) {
  if (!part.empty() && part[0] == 'X') return;
  FUZZ_CHECK(WriteFileBytes(path, part));
}

// ReadLastReadTable or ReadReadCountTable against the file, then one slot
// written through `write` and read back through `read`.
template <typename Table, typename Read, typename Write>
void CheckSlotFile(const std::string& path, const ControlInfo& control,
                   std::optional<std::size_t> slot, std::uint16_t value, Table table, Read read,
                   Write write) {
  const auto values = table();
  FUZZ_CHECK(values && values->size() == control.conferenceCount + 3u);
  const std::string bytes = ReadFileBytes(path);
  for (std::size_t i = 0; i < values->size(); ++i) FUZZ_CHECK((*values)[i] == Stored(bytes, i));
  if (!slot) {
    FUZZ_CHECK(read() == kNoSlotValue && write(value) == 0);
    return;
  }
  FUZZ_CHECK(read() == (*values)[*slot]);
  FUZZ_CHECK(write(value) == 1);
  FUZZ_CHECK(read() == value);
  const auto after = table();
  FUZZ_CHECK(after && after->size() == values->size());
  for (std::size_t i = 0; i < after->size(); ++i)
    FUZZ_CHECK((*after)[i] == (i == *slot ? value : (*values)[i]));
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");

  fuzz::FuzzInput input(data, size);
  ControlInfo control;
  control.conferenceCount = input.Byte() % (kMostConferences + 1);
  for (std::size_t i = 0; i < control.conferenceCount; ++i) {
    ConferenceEntry entry;
    entry.number = input.Word();
    control.conferences.push_back(entry);
  }
  // As Control.Dat is read: by number.
  std::sort(control.conferences.begin(), control.conferences.end(),
            [](const ConferenceEntry& a, const ConferenceEntry& b) { return a.number < b.number; });
  const std::uint8_t view = input.Byte();
  const std::uint16_t number = input.Word();
  const ConferenceSelector selector = view % 4 == 0   ? kBookmarksSelector
                                      : view % 4 == 1 ? kRepliesSelector
                                      : view % 4 == 2 ? kPersonalSelector
                                                      : number;
  const std::uint16_t messages = input.Word() % (kMostMessages + 1);
  const std::uint16_t value = input.Word();
  const std::string lastRead = JoinPath(directory, "LastRead.Dat");
  const std::string readCount = JoinPath(directory, "AmtRead.Dat");
  PutFile(lastRead, input.Part());
  PutFile(readCount, input.Part());
  const std::string flagsName = ReadFlagsFileName(control, selector);
  const std::string flagsPart = input.Part();
  if (!flagsName.empty()) PutFile(JoinPath(directory, flagsName), flagsPart);

  const auto slot = SlotOf(control, selector);
  FUZZ_CHECK(slot.has_value() == !flagsName.empty());
  CheckSlotFile(
      lastRead, control, slot, value, [&] { return ReadLastReadTable(directory, control); },
      [&] { return ReadLastRead(directory, control, selector); },
      [&](std::uint16_t v) { return WriteLastRead(directory, control, selector, v); });
  CheckSlotFile(
      readCount, control, slot, value, [&] { return ReadReadCountTable(directory, control); },
      [&] { return ReadReadCount(directory, control, selector); },
      [&](std::uint16_t v) { return WriteReadCount(directory, control, selector, v); });

  ReadingState state;
  state.directory = directory;
  state.control = control;
  state.selector = selector;
  state.index.assign(messages + 1u, IndexEntry{});
  state.index.back().block = -1;
  state.headerCount = messages;
  state.headersReady.Post();
  if (!slot) {
    FUZZ_CHECK(!LoadReadFlags(state));
    return 0;
  }
  const std::string flagsPath = JoinPath(directory, flagsName);
  const std::string flagsBefore = ReadFileBytes(flagsPath);
  FUZZ_CHECK(LoadReadFlags(state));
  const std::size_t count = selector == kBookmarksSelector ? 0 : messages;  // no Bookmark.NDX
  FUZZ_CHECK(state.readFlags.size() == count);
  for (std::size_t i = 0; i < count; ++i) FUZZ_CHECK(state.readFlags[i] == Stored(flagsBefore, i));

  if (count > 0) {
    state.position = static_cast<std::uint16_t>(value % count);
    const auto shown = static_cast<std::uint16_t>(value / 7 % count);
    const auto counted = RecordDisplayedMessage(state, shown);
    FUZZ_CHECK(IsRead(state.readFlags, shown) != 0);
    const auto read =
        static_cast<std::size_t>(std::count_if(state.readFlags.begin(), state.readFlags.end(),
                                               [](std::uint16_t flag) { return flag != 0; }));
    FUZZ_CHECK(selector == kRepliesSelector ? !counted : counted == read);
    if (selector != kRepliesSelector) FUZZ_CHECK(StartPosition(state) == state.position);
  }
  FUZZ_CHECK(SaveReadFlags(state) == 1);
  const std::vector<std::uint16_t> saved = state.readFlags;
  FUZZ_CHECK(LoadReadFlags(state));
  FUZZ_CHECK(state.readFlags == saved);
  return 0;
}
