#include "reader/packing/reply_lists.h"

#include <cstdio>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "reader/packing/reply_summary.h"

namespace tavro {
namespace {

template <typename... Values>
std::string Format(const char* format, Values... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  if (length <= 0) return std::string();
  std::string line(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, values...);
  line.pop_back();
  return line;
}

}  // namespace

std::string PackageLine(const std::string& bbsId, unsigned replies, const std::string& bbsName) {
  return Format("%-8.8s *%3u %-7.7s * %s", bbsId.c_str(), replies,
                replies == 1 ? "reply" : "replies", bbsName.c_str());
}

std::string ReplyLine(int conference, const std::string& to, const std::string& subject) {
  const int width = static_cast<int>(header::kNameWidth);
  return Format("Conf: %-3d To: %-*.*s Sb: %-*.*s", conference, width, width, to.c_str(), width,
                width, subject.c_str());
}

std::vector<std::string> PendingReplyLines(const std::string& directory, const std::string& bbsId) {
  std::vector<std::string> lines;
  ReplyFilePath(directory, bbsId);  // a reply file under the long id is read too
  const auto index = ReadIndex(directory, kRepliesSelector);
  std::vector<MessageHeader> headers;
  if (!index || ReadReplyHeaders(directory, &*index, headers, bbsId) == 0) return lines;
  for (const MessageHeader& h : headers) {
    lines.push_back(ReplyLine(HeaderConference(h), HeaderField(h, header::kTo, header::kNameWidth),
                              HeaderField(h, header::kSubject, header::kNameWidth)));
  }
  return lines;
}

std::optional<std::vector<std::string>> PacketReplyLines(const std::string& packetPath) {
  const auto entries = ReadReplySummary(packetPath);
  if (!entries) return std::nullopt;
  std::vector<std::string> lines;
  for (const SummaryEntry& entry : *entries) {
    lines.push_back(ReplyLine(entry.conference, entry.to, entry.subject));
  }
  return lines;
}

}  // namespace tavro
