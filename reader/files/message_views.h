// The views of a BBS's messages that a reading window shows: a conference
// or the personal view from its index file, or from a scan of Messages.Dat
// where the index is missing or unsound, and the survey that counts every
// view of the conference list with one scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"

namespace tavro {

// Largest view the reader takes on: the header loader refuses a longer
// index, and a view made from Messages.Dat itself ends there.
constexpr std::uint16_t kMaxLoadedMessages = 65000;

// The index a reading window starts from: ReadIndex's, except that a
// conference or the personal view without an index file gets an empty one,
// which ReadViewHeaders fills from Messages.Dat.
std::optional<Index> ReadViewIndex(const std::string& directory, ConferenceSelector selector);

// The headers of a conference view or the personal view. The view's index
// is used as it is when every entry names a header of the view: a block
// whose active byte is 0xE1 or 0xE2 and whose block count (decimal, 1 to
// 65535, blank-padded) keeps the message inside Messages.Dat; for a
// conference also one of that conference's number; and no entry repeats.
// Otherwise (an empty index included) the view is the messages of one scan
// of Messages.Dat that follows the headers by their block counts: the
// conference's, or those addressed to `userName` (ignoring case) for the
// personal view, in file order, at most kMaxLoadedMessages of them.
struct ViewHeaders {
  std::vector<MessageHeader> headers;  // in view order, finished as ReadHeaders does
  std::optional<Index> scannedIndex;   // the view's index when the scan made it
};
ViewHeaders ReadViewHeaders(const std::string& directory, ConferenceSelector selector,
                            const std::string& userName, const Index& index);

// Every header of Messages.Dat that the scan of ReadViewHeaders finds, kept
// small, so that the conference list counts all its views with one scan.
struct SurveyedHeader {
  std::int32_t block = 0;
  std::uint16_t conference = 0;
  bool toUser = false;
};
struct MessageSurvey {
  std::uint64_t fileSize = 0;           // of Messages.Dat; 0 when it cannot be read
  std::vector<SurveyedHeader> headers;  // in file order
  // What views without a sound index are made of, counted once for all:
  // each conference's headers and those to the user, at most
  // kMaxLoadedMessages.
  std::unordered_map<std::uint16_t, std::uint16_t> conferenceHeaders;
  std::uint16_t userHeaders = 0;
  // The directory's index files by their names in upper case, listed once,
  // so that no view looks for a missing index by reading the directory.
  std::unordered_map<std::string, std::string> indexFiles;
};
MessageSurvey SurveyMessages(const std::string& directory, const std::string& userName);

// How many messages a reading window of the view shows: for the replies and
// the bookmarks their records; for a conference or the personal view what
// ReadViewHeaders decides, from the survey and the index file.
std::uint16_t CountViewMessages(const std::string& directory, ConferenceSelector selector,
                                const MessageSurvey& survey);

}  // namespace tavro
