#include "reader/reading/message_filter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "reader/files/control_file.h"
#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"
#include "reader/files/reply_file.h"
#include "reader/reading/read_marks.h"

namespace tavro {
namespace {

struct FieldLocation {
  std::uint32_t flag;
  std::size_t offset;
  std::string_view LongFields::*whole;  // the field where the packet gives more
};
constexpr FieldLocation kFieldLocations[] = {
    {filter_flag::kSender, header::kFrom, &LongFields::from},
    {filter_flag::kReceiver, header::kTo, &LongFields::to},
    {filter_flag::kSubject, header::kSubject, &LongFields::subject}};

// The message file is opened at the first text the search needs, and once.
class LazyTextSource {
 public:
  explicit LazyTextSource(const std::string& path) : path_(path) {}
  MessageTextSource* Get() {
    if (!source_) source_.emplace(path_);
    return source_->IsOpen() ? &*source_ : nullptr;
  }

 private:
  const std::string& path_;
  std::optional<MessageTextSource> source_;
};

// The checked locations in order, up to the first match. A location whose
// expression hit its limit does not stop the others: a later match still
// finds the message.
MatchResult MatchMessage(const FilterInput& input, std::size_t i, MessageMatcher& matcher,
                         LazyTextSource& texts) {
  bool limitHit = false;
  const MessageHeader& h = input.headers[i];
  const std::optional<LongFields> whole = input.fields.Find(static_cast<std::uint16_t>(i));
  for (const FieldLocation& location : kFieldLocations) {
    if (!(input.flags & location.flag)) continue;
    const bool longer = whole && !((*whole).*location.whole).empty();
    const MatchResult result =
        matcher.MatchField(longer ? (*whole).*location.whole : StoredNameField(h, location.offset));
    if (result == MatchResult::kMatch) return result;
    limitHit |= result == MatchResult::kLimitHit;
  }
  if ((input.flags & filter_flag::kMessage) && i < input.index.size() &&
      input.index[i].block != -1) {
    if (MessageTextSource* source = texts.Get()) {
      // A text that cannot be read matches nothing; its fields were tried.
      if (const std::optional<StoredMessage> message = source->Read(input.index[i].block)) {
        const MatchResult result = matcher.MatchText(message->text, whole && whole->utf8);
        if (result == MatchResult::kMatch) return result;
        limitHit |= result == MatchResult::kLimitHit;
      }
    }
  }
  return limitHit ? MatchResult::kLimitHit : MatchResult::kNoMatch;
}

}  // namespace

FilterSettings InitialFilter() {
  return {std::string(), filter_flag::kSender | filter_flag::kReceiver | filter_flag::kSubject};
}

FilterSettings& LastFilter() {
  static FilterSettings last = InitialFilter();
  return last;
}

FilterSettings& ViewFilter(ReadingState& state) {
  if (!state.filter) state.filter = std::make_shared<FilterSettings>(LastFilter());
  return *state.filter;
}

bool UnreadOnlyApplies(ConferenceSelector selector) {
  return selector != kBookmarksSelector && selector != kRepliesSelector;
}

PreparedFilter PrepareFilter(const FilterSettings& settings) {
  PreparedFilter prepared;
  if (settings.searchText.empty()) {
    prepared.problem = FilterProblem::kNoSearchText;
    return prepared;
  }
  if (!(settings.flags & filter_flag::kLocations)) {
    prepared.problem = FilterProblem::kNoLocation;
    return prepared;
  }
  const bool caseSensitive = settings.flags & filter_flag::kCaseSensitive;
  if (settings.flags & filter_flag::kRegularExpression) {
    prepared.matcher =
        MessageMatcher::Regular(settings.searchText, caseSensitive, prepared.patternError);
    if (!prepared.matcher) prepared.problem = FilterProblem::kInvalidPattern;
  } else {
    prepared.matcher = MessageMatcher::Plain(settings.searchText, caseSensitive);
  }
  return prepared;
}

std::optional<FilterInput> FilterInputOf(const ReadingState& state,
                                         const FilterSettings& settings) {
  try {
    FilterInput input;
    input.messageFile = state.selector == kRepliesSelector
                            ? ReplyFilePath(state.directory, state.control.bbsId)
                            : JoinPath(state.directory, "Messages.Dat");
    input.index = state.index;
    const std::size_t count = std::min<std::size_t>(state.headerCount, state.headers.size());
    input.headers.assign(state.headers.begin(), state.headers.begin() + count);
    input.readFlags = state.readFlags;
    input.fields = state.fields;
    input.flags = settings.flags;
    if (!UnreadOnlyApplies(state.selector)) input.flags &= ~filter_flag::kUnreadOnly;
    return input;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

FilterOutcome SearchMessages(const FilterInput& input, MessageMatcher& matcher,
                             const std::atomic<bool>& cancel, const FilterProgressReport& report) {
  FilterOutcome outcome;
  const auto tell = [&](bool finished) {
    if (report) report({outcome.searched, outcome.found, finished});
  };
  // Message indexes are 16-bit.
  const std::size_t count =
      std::min<std::size_t>(input.headers.size(), std::numeric_limits<std::uint16_t>::max());
  const bool unreadOnly = input.flags & filter_flag::kUnreadOnly;
  LazyTextSource texts(input.messageFile);
  try {
    outcome.hidden.assign(count, 1);
    for (std::size_t i = 0; i < count; ++i) {
      if (cancel.load(std::memory_order_relaxed)) {
        outcome.cancelled = true;
        break;
      }
      if (!unreadOnly || !IsRead(input.readFlags, static_cast<std::uint16_t>(i))) {
        const MatchResult result = MatchMessage(input, i, matcher, texts);
        if (result == MatchResult::kMatch) {
          outcome.hidden[i] = 0;
          ++outcome.found;
        } else if (result == MatchResult::kLimitHit) {
          ++outcome.skipped;
        }
      }
      outcome.searched = static_cast<std::uint32_t>(i + 1);
      if (outcome.searched % kProgressInterval == 0 && outcome.searched < count) tell(false);
    }
  } catch (const std::bad_alloc&) {
    // The marks, or the lines of a long text.
    outcome.outOfMemory = true;
  }
  tell(true);
  return outcome;
}

FilterSearch::~FilterSearch() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

bool FilterSearch::Start(FilterInput input, MessageMatcher matcher, FilterProgressReport report) {
  if (thread_.joinable()) {
    Cancel();
    thread_.join();
  }
  cancel_ = false;
  outcome_ = FilterOutcome();
  try {
    thread_ = std::thread([this, input = std::move(input), matcher = std::move(matcher),
                           report = std::move(report)]() mutable {
      outcome_ = SearchMessages(input, matcher, cancel_, report);
    });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void FilterSearch::Cancel() { cancel_ = true; }

FilterOutcome FilterSearch::Finish() {
  if (thread_.joinable()) thread_.join();
  return std::move(outcome_);
}

bool ApplyFilter(ReadingState& state, const FilterOutcome& outcome) {
  if (outcome.cancelled || outcome.outOfMemory ||
      outcome.hidden.size() != state.listEntries.size()) {
    return false;
  }
  for (std::size_t i = 0; i < outcome.hidden.size(); ++i) {
    state.listEntries[i].hidden = outcome.hidden[i];
  }
  return true;
}

void ClearFilter(ReadingState& state) {
  for (ListEntry& entry : state.listEntries) entry.hidden = 0;
}

}  // namespace tavro
