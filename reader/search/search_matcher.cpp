#include "reader/search/search_matcher.h"

#include "reader/files/message_text_source.h"
#include "reader/platform/cp437.h"
#include "reader/reading/sort_order.h"

namespace tavro {
namespace {

// A result shows this much of a long line, around its match.
constexpr std::size_t kShownLineBytes = 240;

struct FieldOfMessage {
  std::uint32_t flag;
  std::string_view MessageFieldViews::*view;
};
constexpr FieldOfMessage kFields[] = {
    {search_field::kFrom, &MessageFieldViews::from},
    {search_field::kTo, &MessageFieldViews::to},
    {search_field::kSubject, &MessageFieldViews::subject},
};

std::string ShownForm(std::string_view bytes, bool utf8) {
  return utf8 ? std::string(bytes) : Cp437ToUtf8(bytes);
}

// The hit's line from `line` (in the message's character set) and the match
// at [start, start + length), cut around the match when the line is long.
void SetHitLine(std::string_view line, std::size_t start, std::size_t length, bool utf8,
                SearchHit& hit) {
  std::size_t from = 0;
  if (line.size() > kShownLineBytes) {
    from = start > kShownLineBytes / 4 ? start - kShownLineBytes / 4 : 0;
    // A UTF-8 line is cut at a character's first byte.
    while (utf8 && from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;
    std::size_t end = std::min(line.size(), from + kShownLineBytes);
    while (utf8 && end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
      ++end;
    }
    line = line.substr(from, end - from);
    start -= from;
    length = std::min(length, line.size() - std::min(start, line.size()));
  }
  start = std::min(start, line.size());
  hit.line = ShownForm(line, utf8);
  hit.matchStart = ShownForm(line.substr(0, start), utf8).size();
  hit.matchLength = ShownForm(line.substr(start, length), utf8).size();
}

}  // namespace

void FillHitFields(const WalkedMessage& message, SearchHit& hit) {
  const MessageHeader& h = message.header;
  const bool utf8 = message.fields.utf8;
  hit.conference = message.conference;
  hit.block = message.block;
  hit.writtenOrder = WrittenOrder(h);
  hit.date = HeaderField(h, header::kDate, header::kDateWidth);
  hit.time = HeaderField(h, header::kTime, header::kTimeWidth);
  hit.from = ShownForm(message.fields.from, utf8);
  hit.to = ShownForm(message.fields.to, utf8);
  hit.subject = ShownForm(message.fields.subject, utf8);
  hit.line.clear();
  hit.matchStart = hit.matchLength = 0;
}

std::optional<SearchMatcher> SearchMatcher::Make(const SearchQuery& query, PatternError& error) {
  SearchMatcher matcher;
  matcher.fields_ = query.fields & search_field::kAll;
  if (query.regularExpression) {
    std::optional<MessageMatcher> cp437 = MessageMatcher::Regular(query.text, false, error);
    if (!cp437) return std::nullopt;
    std::optional<MessageMatcher> utf8 = MessageMatcher::Regular(query.text, false, error);
    if (!utf8) return std::nullopt;
    matcher.terms_.push_back({std::move(*cp437), std::move(*utf8)});
    return matcher;
  }
  for (const std::string& term : SearchTerms(query.text)) {
    // Typed in UTF-8; a code-page text holds the same letters as their
    // code-page bytes.
    matcher.terms_.push_back(
        {MessageMatcher::Plain(Utf8ToCp437(term), false), MessageMatcher::Plain(term, false)});
  }
  return matcher;
}

bool SearchMatcher::Locate(const WalkedMessage& message, Term& term, SearchHit* hit) {
  const bool utf8 = message.fields.utf8;
  MessageMatcher& matcher = utf8 ? term.utf8 : term.cp437;
  for (const FieldOfMessage& field : kFields) {
    if (!(fields_ & field.flag)) continue;
    const std::string_view value = message.fields.*field.view;
    if (!hit) {
      if (matcher.MatchField(value) == MatchResult::kMatch) return true;
      continue;
    }
    if (const std::optional<MatchSpan> span = matcher.Locate(value)) {
      SetHitLine(value, span->start, span->length, utf8, *hit);
      return true;
    }
  }
  if (!(fields_ & search_field::kText)) return false;
  if (matcher.MatchText(message.text, utf8) != MatchResult::kMatch) return false;
  if (!hit) return true;
  JoinShownLines(ShownText(message.text), lines_, utf8);
  const std::string_view lines = lines_;
  for (std::size_t from = 0; from <= lines.size();) {
    const std::size_t stop = std::min(lines.find('\n', from), lines.size());
    const std::string_view line = lines.substr(from, stop - from);
    if (const std::optional<MatchSpan> span = matcher.Locate(line)) {
      SetHitLine(line, span->start, span->length, utf8, *hit);
      return true;
    }
    from = stop + 1;
  }
  // The text matched, but not one line alone (a limit hit on the way).
  return true;
}

bool SearchMatcher::Matches(const WalkedMessage& message, SearchHit* hit) {
  if (terms_.empty()) return false;
  for (std::size_t i = 0; i < terms_.size(); ++i) {
    if (!Locate(message, terms_[i], nullptr)) return false;
  }
  if (hit) Describe(message, *hit);
  return true;
}

void SearchMatcher::Describe(const WalkedMessage& message, SearchHit& hit) {
  FillHitFields(message, hit);
  for (Term& term : terms_) {
    if (Locate(message, term, &hit) && !hit.line.empty()) return;
  }
  // Found by the index through a form the terms do not spell (an accent or
  // a case the code page folds otherwise): the first line stands.
  JoinShownLines(ShownText(message.text), lines_, message.fields.utf8);
  const std::string_view lines = lines_;
  SetHitLine(lines.substr(0, lines.find('\n')), 0, 0, message.fields.utf8, hit);
}

}  // namespace tavro
