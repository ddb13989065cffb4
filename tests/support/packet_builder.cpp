#include "tests/support/packet_builder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tavro::testsupport {
namespace {

constexpr char kLineEnd = static_cast<char>(0xE3);
constexpr unsigned char kActive = 0xE1;

// Blank-padded (and cut) to `width` bytes at `offset`.
void PutField(MessageHeader& h, std::size_t offset, std::size_t width, const std::string& text) {
  std::memset(h.bytes + offset, ' ', width);
  std::memcpy(h.bytes + offset, text.data(), std::min(width, text.size()));
}

std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// Info-ZIP's usual place first, else whatever PATH offers.
std::string ZipProgram() { return access("/usr/bin/zip", X_OK) == 0 ? "/usr/bin/zip" : "zip"; }

}  // namespace

PacketBuilder::PacketBuilder(ControlSpec control) : control_(std::move(control)) {
  // Block 0: the packet's own text, never read as a message.
  messages_.assign(kBlockSize, ' ');
  const std::string banner = "Produced by the tavro packet builder";
  messages_.replace(0, banner.size(), banner);
}

PacketBuilder& PacketBuilder::Door(std::vector<std::string> lines) {
  hasDoor_ = true;
  door_ = std::move(lines);
  return *this;
}

PacketBuilder& PacketBuilder::UpperCaseNames(bool upper) {
  upperCase_ = upper;
  return *this;
}

PacketBuilder& PacketBuilder::IndexFiles(bool write) {
  indexFiles_ = write;
  return *this;
}

PacketBuilder& PacketBuilder::AddFile(const std::string& mixedCase, std::string bytes) {
  files_[mixedCase] = std::move(bytes);
  return *this;
}

MessageHeader PacketBuilder::MakeHeader(const MessageSpec& message, std::size_t blocks,
                                        const std::string& number) {
  MessageHeader h;
  h.bytes[header::kStatus] = static_cast<unsigned char>(message.status);
  PutField(h, header::kNumber, header::kNumberWidth, number);
  PutField(h, header::kDate, header::kDateWidth, message.date);
  PutField(h, header::kTime, header::kTimeWidth, message.time);
  PutField(h, header::kTo, header::kNameWidth, message.to);
  PutField(h, header::kFrom, header::kNameWidth, message.from);
  PutField(h, header::kSubject, header::kNameWidth, message.subject);
  PutField(h, header::kPassword, header::kPasswordWidth, "");
  PutField(h, header::kReference, header::kReferenceWidth, message.reference);
  PutField(h, header::kBlocks, header::kBlocksWidth,
           message.blockCount.empty() ? std::to_string(blocks) : message.blockCount);
  h.bytes[header::kActive] = kActive;
  h.bytes[header::kConference] = static_cast<unsigned char>(message.conference);
  h.bytes[header::kConference + 1] = static_cast<unsigned char>(message.conference >> 8);
  PutField(h, header::kLogicalNumber, 3, "");
  return h;
}

std::int32_t PacketBuilder::Add(const MessageSpec& message) {
  std::string text = message.text;
  std::replace(text.begin(), text.end(), '\n', kLineEnd);
  const std::size_t textBlocks = (text.size() + kBlockSize - 1) / kBlockSize;
  text.resize(textBlocks * kBlockSize, ' ');

  ++count_;
  const auto block = static_cast<std::int32_t>(messages_.size() / kBlockSize);
  const MessageHeader h = MakeHeader(
      message, textBlocks + 1, message.number.empty() ? std::to_string(count_) : message.number);
  messages_.append(reinterpret_cast<const char*>(h.bytes), kBlockSize);
  messages_ += text;

  const IndexEntry entry{block, static_cast<std::uint8_t>(message.conference)};
  conferenceIndexes_[message.conference].push_back(entry);
  if (message.personal) personalIndex_.push_back(entry);
  return block;
}

std::string PacketBuilder::ControlText(const ControlSpec& control) {
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  line(control.bbsName);
  line(control.city);
  line(control.phone);
  line(control.sysop);
  line(control.serial + "," + control.bbsId);
  line(control.packetDate + "," + control.packetTime);
  line(control.userName);
  line("");   // menu file
  line("0");  // mail flag
  line("0");  // total messages, not read
  line(std::to_string(static_cast<int>(control.conferences.size()) - 1));
  for (const auto& conference : control.conferences) {
    line(std::to_string(conference.number));
    line(conference.name);
  }
  return text;
}

std::string PacketBuilder::IndexBytes(const std::vector<IndexEntry>& entries) {
  std::string bytes;
  bytes.reserve(entries.size() * sizeof(IndexEntry));
  for (const IndexEntry& entry : entries) {
    unsigned char record[5];
    LongToMbf(entry.block + 1, record);
    record[4] = entry.extra;
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  return bytes;
}

std::string PacketBuilder::Name(const std::string& mixedCase) const {
  return upperCase_ ? Upper(mixedCase) : mixedCase;
}

bool PacketBuilder::WriteDirectory(const std::string& directory) const {
  const std::string base = directory + "/";
  bool ok = WriteFileBytes(base + Name("Control.Dat"), ControlText(control_)) &&
            WriteFileBytes(base + Name("Messages.Dat"), messages_);
  if (hasDoor_) {
    std::string text;
    for (const auto& line : door_) text += line + "\r\n";
    ok = ok && WriteFileBytes(base + Name("Door.ID"), text);
  }
  for (const auto& [name, bytes] : files_) ok = ok && WriteFileBytes(base + Name(name), bytes);
  if (!indexFiles_) return ok;
  for (const auto& [conference, entries] : conferenceIndexes_) {
    ok = ok && WriteFileBytes(base + Name(IndexFileName(conference)), IndexBytes(entries));
  }
  if (!personalIndex_.empty()) {
    ok = ok &&
         WriteFileBytes(base + Name(IndexFileName(kPersonalSelector)), IndexBytes(personalIndex_));
  }
  return ok;
}

bool PacketBuilder::WritePacket(const std::string& packetPath) const {
  TempDir staging;
  if (staging.Path().empty() || !WriteDirectory(staging.Path())) return false;
  unlink(packetPath.c_str());
  std::vector<std::string> argv = {ZipProgram(), "-q", "-j", "-X", packetPath};
  std::vector<std::string> names = {Name("Control.Dat"), Name("Messages.Dat")};
  if (hasDoor_) names.push_back(Name("Door.ID"));
  for (const auto& file : files_) names.push_back(Name(file.first));
  if (indexFiles_) {
    for (const auto& entry : conferenceIndexes_) {
      names.push_back(Name(IndexFileName(entry.first)));
    }
    if (!personalIndex_.empty()) names.push_back(Name(IndexFileName(kPersonalSelector)));
  }
  for (const auto& name : names) argv.push_back(staging.File(name));
  return RunProgram(argv) == 0;
}

}  // namespace tavro::testsupport
