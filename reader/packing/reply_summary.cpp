#include "reader/packing/reply_summary.h"

#include <algorithm>
#include <cstdlib>

#include "reader/files/messages_dat.h"
#include "reader/files/tags.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

void AppendField(std::string& out, const MessageHeader& h, std::size_t offset, std::size_t width) {
  std::string field(reinterpret_cast<const char*>(h.bytes + offset), width);
  std::replace(field.begin(), field.end(), '\0', ' ');
  out += field;
}

}  // namespace

std::string BuildReplySummary(const std::string& path) {
  std::string summary;
  const File file = File::Open(path, OpenMode::Read);
  const auto size = file.Size();
  if (!file || !size) return summary;
  std::size_t entries = 0;
  for (std::uint64_t at = kBlockSize; at + kBlockSize <= *size && entries < kMaxSummaryEntries;
       ++entries) {
    MessageHeader h;
    if (file.ReadAt(at, h.bytes, kBlockSize) != static_cast<long long>(kBlockSize)) break;
    const std::uint16_t blocks = HeaderBlockCount(h);
    if (blocks == 0) break;
    AppendField(summary, h, header::kNumber, header::kNumberWidth);
    AppendField(summary, h, header::kTo, header::kNameWidth);
    AppendField(summary, h, header::kSubject, header::kNameWidth);
    at += static_cast<std::uint64_t>(blocks) * kBlockSize;
  }
  return summary;
}

std::optional<std::vector<SummaryEntry>> ReadReplySummary(const std::string& packetPath) {
  int error = 0;
  const std::uint16_t length = GetTagLength(packetPath, kTagReplySummary, error);
  if (length <= kSummaryEntrySize) return std::nullopt;  // the zero byte is counted
  const auto value = GetTag(packetPath, kTagReplySummary, error, length);
  if (!value || value->size() < kSummaryEntrySize) return std::nullopt;
  std::vector<SummaryEntry> entries;
  for (std::size_t at = 0; at + kSummaryEntrySize <= value->size(); at += kSummaryEntrySize) {
    const std::string number = value->substr(at, header::kNumberWidth);
    entries.push_back(
        {static_cast<int>(std::strtol(number.c_str(), nullptr, 10)),
         value->substr(at + header::kNumberWidth, header::kNameWidth),
         value->substr(at + header::kNumberWidth + header::kNameWidth, header::kNameWidth)});
  }
  return entries;
}

}  // namespace tavro
