// Finishing a reply from a fuzzed edited file, answered header, user name,
// network address and tagline: the reply is stored, or the edited file
// stays; a stored reply's header names the answered sender and this user,
// and, unformatted, it edits again into the text the user wrote.
//
// Input: flags, the wrap column, the answered header (128 bytes), then the
// user name, the network address, the tagline and the edited file (parts;
// an empty tagline part stands for none).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "reader/compose/finish_reply.h"
#include "reader/compose/starting_text.h"
#include "reader/compose/temporary_reply_file.h"
#include "reader/files/reply_file.h"
#include "reader/platform/file_system.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kCutline = "* TAVRO * the offline reader";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");

  fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  ProgramOptions options;
  options.prefs2.noReplyFormatting = flags & 1;
  options.preferences.useCutline = (flags & 2) != 0;
  options.prefs2.uppercaseHeaders = (flags & 4) != 0;
  options.preferences.wrapColumn = static_cast<std::uint16_t>(60 + input.Byte() % 20);
  EditSession session;
  const std::string header = input.Bytes(kBlockSize);
  std::memcpy(session.header.bytes, header.data(), header.size());
  session.directory = directory;
  session.control.bbsId = "FUZZBBS";
  session.control.userName = input.Part();
  session.networkAddress = input.Part().substr(0, kNetworkAddressLength);
  if (std::string tagline = input.Part(); !tagline.empty()) session.tagline = tagline;
  session.temporaryFile = JoinPath(directory, "tvrreply.000");
  FUZZ_CHECK(testsupport::WriteFileBytes(session.temporaryFile, input.Rest()));
  const EditedText edited = ReadTemporaryReplyFile(session.temporaryFile);

  const FinishResult result = FinishReply(session, kCutline, options);
  FUZZ_CHECK(FileExists(session.temporaryFile) == (result != FinishResult::kStored));
  if (result != FinishResult::kStored) return 0;
  FUZZ_CHECK(edited.read);
  const auto index = ReadIndex(directory, kRepliesSelector);
  FUZZ_CHECK(index && IndexCount(*index) == 1);
  MessageHeader stored;
  const auto text = ReadReply(directory, &*index, 0, stored, session.control.bbsId);
  FUZZ_CHECK(text.has_value());
  FUZZ_CHECK(stored.bytes[header::kActive] == 0xE1);
  FUZZ_CHECK(std::memcmp(stored.bytes + header::kConference,
                         session.header.bytes + header::kConference, 2) == 0);

  // Unformatted, with a cutline, and free of what the reply file cannot
  // hold (carriage returns, the line-end byte, byte 26), the text comes back
  // whole.
  // Without a tagline, a text whose last line is the rule itself is stored
  // as the same bytes as the text before it with a tagline of "---", and
  // reads back as that.
  const std::string written = edited.text.substr(0, edited.text.find('\0'));
  const bool endsInRule =
      written == " ---" ||
      (written.size() > 4 && written.compare(written.size() - 5, 5, "\n ---") == 0);
  if (options.prefs2.noReplyFormatting && options.preferences.useCutline &&
      session.networkAddress.empty() && written.find_first_of("\r\xE3\x1A") == std::string::npos &&
      (session.tagline
           ? session.tagline->find_first_of(std::string_view("\r\n\xE3\x1A\0", 5)) == std::string::npos
           : !endsInRule) &&
      !BeginsWithNetAddressLine(written, "To: ")) {
    std::string again;
    WriteReEditText(again, *text, kCutline);
    FUZZ_CHECK(again == written);
  }
  return 0;
}
