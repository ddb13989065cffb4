// Sequences of the operations on a BBS's stored replies, checked against a
// model: appends, deletions, re-addressing, and "edit again" (a reply
// stored in place of another, or beside it when that one changed
// meanwhile), each perhaps under a failing system call, and some with the
// undoing of that failure failing as well. After each operation the replies
// read back are the model's: an operation that reports success has done
// all it does, one that reports failure nothing. A failure left behind
// only when undoing it failed too is the start's to put right; otherwise
// the start finds nothing to repair.
//
// Input, per operation: a byte (bits 0-2 the operation; bits 3-7 a fault,
// most values none), a byte naming the reply it works on, a byte for the
// fault's call number, and for appends and re-edits the text (a part).
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "reader/compose/finish_reply.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/platform/fault_injection.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"

namespace tavro {
namespace {

constexpr const char* kBbsId = "MODEL";
constexpr std::size_t kMostOperations = 16;
constexpr std::size_t kLongestText = 4000;

struct Reply {
  MessageHeader header;
  std::string text;  // as reading gives it back, without the padding
};

// The text as a reply stores it and reading gives it back: without carriage
// returns, to its first zero byte, 0xE3 read as a line feed and byte 26 as
// ">", the last line ended when there is room.
std::string ReadBack(const std::string& text) {
  std::string back;
  std::size_t length = 0;
  for (const char c : text) {
    if (c == '\r') continue;
    ++length;
    if (c == '\0') return back;
    back += static_cast<unsigned char>(c) == 0xE3 ? '\n' : c == 0x1A ? '>' : c;
  }
  if (!text.empty() && text.back() != '\n' && length < kMaxReplyText) back += '\n';
  return back;
}

MessageHeader HeaderFor(std::uint8_t subject) {
  MessageHeader h;
  std::memset(h.bytes, ' ', sizeof h.bytes);
  std::memcpy(h.bytes + header::kTo, "SYSOP", 5);
  std::memcpy(h.bytes + header::kFrom, "MODEL USER", 10);
  h.bytes[header::kSubject] = static_cast<unsigned char>('A' + subject % 26);
  h.bytes[header::kActive] = 0xE1;
  return h;
}

// The fault a selector names; most name none.
std::optional<FaultPlan> FaultFor(std::uint8_t selector, std::uint8_t nth) {
  static const FaultPlan kinds[] = {
      {SystemCall::Write, 1, ENOSPC, true},   {SystemCall::Write, 1, EIO, false},
      {SystemCall::Rename, 1, EIO, false},    {SystemCall::Sync, 1, EIO, false},
      {SystemCall::Create, 1, EACCES, false}, {SystemCall::Truncate, 1, EIO, false},
  };
  if (selector >= sizeof kinds / sizeof kinds[0]) return std::nullopt;
  FaultPlan plan = kinds[selector];
  plan.nth = 1 + nth % 4;
  return plan;
}

// The replies the files hold, read through the index; nullopt when a
// record names no readable reply.
std::optional<std::vector<Reply>> StoredReplies(const std::string& directory) {
  std::vector<Reply> replies;
  const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
  if (!index) return replies;
  for (std::uint16_t position = 0; position < IndexCount(*index); ++position) {
    Reply reply;
    const auto text = ReadReply(directory, &*index, position, reply.header, kBbsId);
    if (!text) return std::nullopt;
    reply.text = *text;
    replies.push_back(reply);
  }
  return replies;
}

bool SameReplies(const std::vector<Reply>& stored, const std::vector<Reply>& model) {
  if (stored.size() != model.size()) return false;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (std::memcmp(stored[i].header.bytes, model[i].header.bytes, kBlockSize) != 0) return false;
    // The stored text goes on with the blanks that pad its last block.
    const std::string& text = stored[i].text;
    if (text.compare(0, model[i].text.size(), model[i].text) != 0 ||
        text.find_first_not_of(' ', model[i].text.size()) != std::string::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("bbs");
  fuzz::FuzzInput input(data, size);
  std::vector<Reply> model;
  for (std::size_t step = 0; step < kMostOperations && !input.Empty(); ++step) {
    const std::uint8_t how = input.Byte();
    const std::uint8_t which = input.Byte();
    const std::uint8_t nth = input.Byte();
    const int operation = how & 7;
    const std::optional<FaultPlan> fault = FaultFor(how >> 3 & 15, nth);
    const bool undoingFails = (how & 0x80) != 0;
    const std::uint16_t position =
        model.empty() ? which : static_cast<std::uint16_t>(which % model.size());
    std::string text;
    if (operation <= 2) text = input.Part().substr(0, kLongestText);

    if (fault) {
      if (undoingFails) {
        ArmFault(*fault, {SystemCall::Truncate, 1, EIO, true});
      } else {
        ArmFault(*fault);
      }
    }
    std::vector<Reply> expected = model;
    bool done = false;
    switch (operation) {
      case 0:
      case 1: {  // a new reply
        MessageHeader h = HeaderFor(which);
        done = AppendReply(directory, h, text, kBbsId) == 1;
        if (done) expected.push_back({h, ReadBack(text)});
        break;
      }
      case 2:
      case 3:
      case 4: {  // edited again, in place of the reply at `position`
        if (model.empty()) break;
        MessageHeader replaced = model[position].header;
        // The stored reply changed meanwhile: the new one goes beside it,
        // unless another reply has the header it was changed to.
        if (operation == 4) replaced.bytes[header::kTime] ^= 1;
        if (operation != 2) text = "Edited again.\n";
        MessageHeader h = HeaderFor(which / 2);
        done = StoreInPlaceOf(directory, replaced, h, text, kBbsId) == 1;
        if (!done) break;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          if (std::memcmp(expected[i].header.bytes, replaced.bytes, kBlockSize) == 0) {
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
            break;
          }
        }
        expected.push_back({h, ReadBack(text)});
        break;
      }
      case 5:
      case 6: {
        done = DeleteReply(directory, position, kBbsId) == 1;
        if (done) expected.erase(expected.begin() + position);
        break;
      }
      default: {  // re-addressed
        const std::optional<Index> index = ReadIndex(directory, kRepliesSelector);
        if (!index || model.empty()) break;
        MessageHeader h = model[position].header;
        h.bytes[header::kSubject + 1] = static_cast<unsigned char>('a' + nth % 26);
        done =
            WriteReplyBlock(directory, *index, position, h, kBbsId) == static_cast<int>(kBlockSize);
        if (done) expected[position].header = h;
        break;
      }
    }
    const bool undoingFailed = fault && undoingFails && InjectedFaults(1) > 0;
    const int injected = fault ? InjectedFaults(0) : 0;
    DisarmFault();
    // Without a fault every operation on a reply there is, and every
    // append of a text, is done.
    const bool storable = text.find_first_not_of('\r') != std::string::npos;
    if (injected == 0 &&
        (operation <= 1 ? storable : !model.empty() && (operation != 2 || storable))) {
      FUZZ_CHECK(done);
    }

    // What a failure leaves when undoing it failed too is the start's to
    // put right; any other operation leaves nothing to repair.
    // A repair that found something runs again and must find nothing more:
    // it finished what it began.
    const auto findings = RepairReplyFiles(directory, kBbsId);
    if (!undoingFailed) FUZZ_CHECK(findings.empty());
    if (!findings.empty()) FUZZ_CHECK(RepairReplyFiles(directory, kBbsId).empty());
    const auto stored = StoredReplies(directory);
    FUZZ_CHECK(stored && SameReplies(*stored, expected));
    model = std::move(expected);
  }
  return 0;
}
