// The fields of a message over a fuzzed header, HEADERS.DAT section and
// text: the kludge lines split the text where they end and point into it;
// the QWKE lines a reply is written with are read back as the fields they
// carry; every field shown is the header's or one that may stand for it.
//
// Input: the 128-byte header, a flag byte (bit 0: the packet is QWKE), then
// parts: HEADERS.DAT, the long To, From and Subject of a reply, and the
// text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "reader/files/headers_dat.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"
#include "reader/files/qwke_fields.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace tavro {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void CheckSplit(std::string_view text, bool qwke) {
  const KludgeBlock block = SplitKludgeLines(text, qwke);
  FUZZ_CHECK(block.kludges.size() + block.shown.size() == text.size());
  FUZZ_CHECK(block.kludges == text.substr(0, block.kludges.size()));
  FUZZ_CHECK(block.shown.data() == text.data() + block.kludges.size());
  FUZZ_CHECK(block.kludges.empty() == block.lines.empty());
  const char* previous = text.data();
  for (const KludgeLine& line : block.lines) {
    FUZZ_CHECK(Inside(line.line, block.kludges) && line.line.data() >= previous);
    previous = line.line.data() + line.line.size();
    FUZZ_CHECK(!line.line.empty() && line.line.size() <= kMaxKludgeLineLength);
    for (const char c : line.line) FUZZ_CHECK(!IsLineEndByte(static_cast<unsigned char>(c)));
    FUZZ_CHECK(Inside(line.value, line.line));
    FUZZ_CHECK(line.value.empty() || (!Blank(line.value.front()) && !Blank(line.value.back())));
    if (!qwke) {
      FUZZ_CHECK(line.kind != KludgeKind::LongTo && line.kind != KludgeKind::LongFrom &&
                 line.kind != KludgeKind::LongSubject);
    }
  }
}

// The value a QWKE line carries for `field`: none for one that fits the
// header, else the field with its line ends as blanks, blanks around it
// removed.
std::string Carried(std::string_view field) {
  if (field.size() <= header::kNameWidth) return "";
  std::string value;
  for (const char c : field) value += IsLineEndByte(static_cast<unsigned char>(c)) ? ' ' : c;
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

void CheckField(const MessageHeader& header, std::size_t offset, const std::string& field) {
  std::string own = HeaderField(header, offset, header::kNameWidth);
  while (!own.empty() && own.back() == ' ') own.pop_back();
  // A section's field of any length; what shows of it obeys the same rule.
  FUZZ_CHECK(field == own || LongFieldFits(own, ShownPart(field, false)));
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  MessageHeader header;
  const std::string headerBytes = input.Bytes(kBlockSize);
  std::memcpy(header.bytes, headerBytes.data(), headerBytes.size());
  for (const std::size_t offset : {header::kTo, header::kFrom, header::kSubject}) {
    TrimField(header.bytes + offset);  // as the reader's headers are
  }
  const bool qwke = input.Flag();
  const std::string headersDat = input.Part();
  const std::string to = input.Part().substr(0, kMaxLongField);
  const std::string from = input.Part().substr(0, kMaxLongField);
  const std::string subject = input.Part().substr(0, kMaxLongField);
  const std::string text = input.Rest();

  CheckSplit(text, qwke);
  const QwkeFields fields = ReadQwkeFields(text);
  FUZZ_CHECK(fields.textStart == SplitKludgeLines(text, true).kludges.size());

  const std::string lines = QwkeKludgeLines(to, from, subject);
  const std::string written = lines + text;
  CheckSplit(written, true);
  if (!lines.empty()) {
    const QwkeFields back = ReadQwkeFields(written);
    FUZZ_CHECK(back.textStart == lines.size());
    FUZZ_CHECK(back.to == Carried(to) && back.from == Carried(from) &&
               back.subject == Carried(subject));
  }

  // The section of the first message, wherever it is.
  const HeadersDat sections = ParseHeadersDat(headersDat, 2 * kBlockSize, 1);
  const HeadersDatEntry* section = sections.Find(kBlockSize);
  // A received message's split never takes more than the plain one, and
  // each QWKE line it takes gives the whole of its header field.
  const KludgeBlock received = SplitMessageKludgeLines(text, header, qwke);
  FUZZ_CHECK(received.kludges.size() <= SplitKludgeLines(text, qwke).kludges.size());
  FUZZ_CHECK(received.kludges == text.substr(0, received.kludges.size()));
  for (const KludgeLine& line : received.lines) {
    const std::size_t offset = line.kind == KludgeKind::LongTo        ? header::kTo
                               : line.kind == KludgeKind::LongFrom    ? header::kFrom
                               : line.kind == KludgeKind::LongSubject ? header::kSubject
                                                                      : 0;
    if (offset != 0) FUZZ_CHECK(QwkeLineStandsFor(StoredNameField(header, offset), line.value));
  }
  const KludgeBlock kludges = SplitKludgeLines(text, qwke);
  for (const KludgeBlock* block : {&kludges, static_cast<const KludgeBlock*>(nullptr)}) {
    const MessageFields resolved = ResolveMessageFields(header, section, block);
    CheckField(header, header::kTo, resolved.to);
    CheckField(header, header::kFrom, resolved.from);
    CheckField(header, header::kSubject, resolved.subject);
    if (!section && !block) FUZZ_CHECK(resolved.messageId.empty() && resolved.inReplyTo.empty());
  }
  return 0;
}
