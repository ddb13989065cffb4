// The message filter: its settings (one per reading window, and the last
// ones used anywhere), their checks, and the search that marks every
// message of a view shown or hidden, run on a thread of its own with
// progress reports and a way to stop it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/reading/message_matcher.h"
#include "reader/reading/reading_state.h"

namespace tavro {

// The filter dialog's check boxes.
namespace filter_flag {
constexpr std::uint32_t kSender = 1u << 0;
constexpr std::uint32_t kReceiver = 1u << 1;
constexpr std::uint32_t kSubject = 1u << 2;
constexpr std::uint32_t kMessage = 1u << 3;
constexpr std::uint32_t kLocations = kSender | kReceiver | kSubject | kMessage;
constexpr std::uint32_t kCaseSensitive = 1u << 16;
constexpr std::uint32_t kRegularExpression = 1u << 17;
constexpr std::uint32_t kUnreadOnly = 1u << 18;
}  // namespace filter_flag

struct FilterSettings {
  std::string searchText;  // as typed (the dialog takes at most 255 bytes)
  std::uint32_t flags = 0;
};

// What the program starts with: sender, receiver and subject, plain,
// ignoring case, all messages.
FilterSettings InitialFilter();
// The settings the filter dialog last ended with, anywhere in the program;
// the first filter of every reading window starts from them. Main thread
// only.
FilterSettings& LastFilter();
// The view's filter settings, made from LastFilter() on first use.
FilterSettings& ViewFilter(ReadingState& state);
// The bookmarks and replies views keep no read marks to filter on.
bool UnreadOnlyApplies(ConferenceSelector selector);

enum class FilterProblem {
  kNone,
  kNoSearchText,    // "No search text provided."
  kNoLocation,      // "No search location(s) provided."
  kInvalidPattern,  // "Invalid regular expression."; see PreparedFilter::patternError
};

struct PreparedFilter {
  FilterProblem problem = FilterProblem::kNone;
  PatternError patternError;
  std::optional<MessageMatcher> matcher;  // set when problem is kNone
};

// The checks of "Search", in the order the dialog makes them, and the
// matcher for a search that passes them.
PreparedFilter PrepareFilter(const FilterSettings& settings);

// What a search reads, copied from the view so that the search owns it.
struct FilterInput {
  std::string messageFile;               // Messages.Dat, or the reply file
  Index index;                           // ended by -1
  std::vector<MessageHeader> headers;    // the messages searched, index order, names trimmed
  ViewFields fields;                     // their long fields, searched instead of the header's
  std::vector<std::uint16_t> readFlags;  // by message index
  std::uint32_t flags = 0;               // kUnreadOnly only where it applies
};
// nullopt when memory runs out.
std::optional<FilterInput> FilterInputOf(const ReadingState& state, const FilterSettings& settings);

struct FilterProgress {
  std::uint32_t searched = 0;  // messages done so far
  std::uint32_t found = 0;
  bool finished = false;  // the last report of a search, also a stopped one
};
// Called on the searching thread.
using FilterProgressReport = std::function<void(const FilterProgress&)>;
// Messages between two reports (and one report after the last message).
constexpr std::uint32_t kProgressInterval = 128;

struct FilterOutcome {
  std::vector<std::uint16_t> hidden;  // by message index: 1 hidden, 0 shown
  std::uint32_t searched = 0;
  std::uint32_t found = 0;
  // Messages hidden because the expression hit its limit on them (and
  // matched nowhere else).
  std::uint32_t skipped = 0;
  bool cancelled = false;    // stopped early: `hidden` is incomplete
  bool outOfMemory = false;  // memory ran out: `hidden` is incomplete
};

// The search itself, on the calling thread: every message of the input, in
// index order. Locations are tried in the order sender, receiver, subject,
// text, up to the first match; a text is read only when the fields did not
// match, through one open message file. Checks `cancel` before every
// message.
FilterOutcome SearchMessages(const FilterInput& input, MessageMatcher& matcher,
                             const std::atomic<bool>& cancel, const FilterProgressReport& report);

// A search on a thread of its own.
class FilterSearch {
 public:
  FilterSearch() = default;
  ~FilterSearch();  // stops a running search and waits for it
  FilterSearch(const FilterSearch&) = delete;
  FilterSearch& operator=(const FilterSearch&) = delete;

  // False when the thread cannot be started; nothing runs then. A search
  // already running is stopped and waited for first.
  bool Start(FilterInput input, MessageMatcher matcher, FilterProgressReport report);
  // The search stops before its next message; it still reports finished.
  void Cancel();
  // Waits for the thread and hands over what it found.
  FilterOutcome Finish();

 private:
  std::thread thread_;
  std::atomic<bool> cancel_{false};
  FilterOutcome outcome_;
};

// A finished search's marks into the view's list entries; false (nothing
// changed) for a stopped search or one over another number of messages.
bool ApplyFilter(ReadingState& state, const FilterOutcome& outcome);
// "Clear": every message shown.
void ClearFilter(ReadingState& state);

}  // namespace tavro
