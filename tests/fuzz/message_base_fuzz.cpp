// A view of the message base over a fuzzed index and Messages.Dat: the
// index read ends with its one terminator; the view's headers are the ones
// its count and the header loader give; every message of the view reads
// through both readers without going past what the file holds.
//
// Input: the view (a byte: 0 personal, 1 bookmarks, else a conference),
// the conference number (two bytes), the user name and the view's index
// file (parts; an index starting with 'X' stands for a missing file), then
// Messages.Dat.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/message_text_source.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
#include "reader/reading/reading_state.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

constexpr std::uint16_t kMostReadMessages = 128;

void CheckIndex(const Index& index) {
  FUZZ_CHECK(!index.empty() && index.back().block == -1);
  for (std::size_t i = 0; i + 1 < index.size(); ++i) FUZZ_CHECK(index[i].block != -1);
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");
  fuzz::FuzzInput input(data, size);
  const std::uint8_t view = input.Byte();
  const std::uint16_t number = input.Word();
  const ConferenceSelector selector = view % 3 == 0   ? kPersonalSelector
                                      : view % 3 == 1 ? kBookmarksSelector
                                                      : number;
  const std::string userName = input.Part();
  const std::string indexBytes = input.Part();
  if (indexBytes.empty() || indexBytes[0] != 'X') {
    FUZZ_CHECK(
        testsupport::WriteFileBytes(JoinPath(directory, IndexFileName(selector)), indexBytes));
  }
  // Under the name the readers ask for: a name that differs in case costs
  // a directory scan at each of their many opens, and is tested elsewhere.
  const std::string messagesPath = JoinPath(directory, "Messages.Dat");
  const std::string messages = input.Rest();
  FUZZ_CHECK(testsupport::WriteFileBytes(messagesPath, messages));

  const std::optional<Index> index = ReadViewIndex(directory, selector);
  if (!index) return 0;
  CheckIndex(*index);
  const MessageSurvey survey = SurveyMessages(directory, userName);
  FUZZ_CHECK(survey.fileSize == messages.size());

  ReadingState state;
  state.directory = directory;
  state.selector = selector;
  state.control.userName = userName;
  state.index = *index;
  // The loader's procedure on this thread: under the sanitizers starting a
  // thread costs more than all the rest of a run.
  state.headersReady.Reset();
  LoadHeadersThread(&state, state.index);
  FUZZ_CHECK(state.headersReady.IsPosted());
  CheckIndex(state.index);
  FUZZ_CHECK(state.headerCount == state.headers.size());
  FUZZ_CHECK(state.listEntries.size() == state.headerCount);
  FUZZ_CHECK(state.headerCount <= IndexCount(state.index));
  if (selector != kBookmarksSelector) {
    const ViewHeaders headers = ReadViewHeaders(directory, selector, userName, *index);
    FUZZ_CHECK(headers.headers.size() == state.headerCount);
    FUZZ_CHECK(CountViewMessages(directory, selector, survey) == state.headerCount);
    for (std::size_t i = 0; i < headers.headers.size(); ++i) {
      FUZZ_CHECK(std::memcmp(headers.headers[i].bytes, state.headers[i].bytes, kBlockSize) == 0);
    }
  }

  MessageTextSource source(messagesPath);
  FUZZ_CHECK(source.IsOpen());
  // The first message through the entry that opens the file, the others
  // through the open file it calls.
  const File messagesFile = File::Open(messagesPath, OpenMode::Read);
  FUZZ_CHECK(messagesFile.IsOpen());
  for (std::uint16_t position = 0; position < state.headerCount && position < kMostReadMessages;
       ++position) {
    MessageHeader header;
    const auto text = position == 0 ? ReadMessage(directory, &state.index, position, header)
                                    : ReadMessage(messagesFile, &state.index, position, header);
    const std::int32_t block = state.index[position].block;
    const auto stored = source.Read(block);
    if (!stored) continue;
    FUZZ_CHECK(block >= 0 && static_cast<std::uint64_t>(block + 1) * kBlockSize <= messages.size());
    FUZZ_CHECK(
        std::memcmp(stored->header.bytes, messages.data() + block * kBlockSize, kBlockSize) == 0);
    FUZZ_CHECK(static_cast<std::uint64_t>(block + 1) * kBlockSize + stored->text.size() <=
               messages.size());
    FUZZ_CHECK(text.has_value());
    FUZZ_CHECK(text->size() <= stored->text.size());
  }
  return 0;
}
