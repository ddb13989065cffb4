// The reply summary a REP packet carries in its "QWKREPNDX" tag: 57 bytes
// per reply in the order of the reply file, the header's number field (in
// a reply, the conference as text), To and Subject, blank-padded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

constexpr std::size_t kSummaryEntrySize = 57;
// A tag value is counted in 16 bits, its zero byte included.
constexpr std::size_t kMaxSummaryEntries = (65535 - 1) / kSummaryEntrySize;

// The summary of the reply file at `path`: from block 1, one entry per
// header, each reply skipped by its block count, to the end of the file
// or a count of 0. At most kMaxSummaryEntries entries; zero bytes in the
// fields become blanks so that the tag keeps them. Empty when there is no
// reply.
std::string BuildReplySummary(const std::string& path);

struct SummaryEntry {
  int conference = 0;   // the number field read as a decimal number
  std::string to;       // 25 bytes
  std::string subject;  // 25 bytes
};
// The entries of the packet's tag; nullopt when it carries none (or one
// shorter than an entry): a packet made by another program.
std::optional<std::vector<SummaryEntry>> ReadReplySummary(const std::string& packetPath);

}  // namespace tavro
