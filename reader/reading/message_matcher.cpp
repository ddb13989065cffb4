#include "reader/reading/message_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <cstdint>
#include <pcre2.h>

#include <cstring>

#include "reader/files/kludge_lines.h"
#include "reader/files/message_text_source.h"
#include "reader/reading/attribute_codes.h"

namespace tavro {
namespace {

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};

// Limits of one match attempt, at each place it starts: a catastrophic
// pattern ("(a+)+$" on a line of a's) gives up in well under a millisecond
// with the compiled matcher and a few milliseconds without it, while the
// backtracking of sane patterns over long lines stays far below.
constexpr std::uint32_t kMatchLimit = 100000;
constexpr std::uint32_t kDepthLimit = 100000;
// Room for the compiled matcher's backtracking; beyond it a line counts as
// a limit hit, as with kDepthLimit for the interpreter.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 1024 * 1024;

// Whether one match over a text's lines joined by line feeds (multiline,
// so that ^ and $ meet every line's ends) finds a match exactly where one
// line alone would, given that a match holding a line feed is set aside.
// That holds unless an assertion looks past the line (lookaround, \A, \z,
// \Z, \G), \K moves the reported start, or the pattern changes its own
// options or conventions; "(?" other than a plain, atomic or branch-reset
// group, and "(*", are taken for such. Unsure means no.
bool MatchesLinesAtOnce(std::string_view pattern) {
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    const char c = pattern[i];
    const char next = pattern[i + 1];
    if (c == '\\') {
      if (next == 'A' || next == 'z' || next == 'Z' || next == 'G' || next == 'K' || next == 'Q') {
        return false;
      }
      ++i;
    } else if (c == '(' && next == '*') {
      return false;
    } else if (c == '(' && next == '?') {
      const char kind = i + 2 < pattern.size() ? pattern[i + 2] : '\0';
      if (kind != ':' && kind != '|' && kind != '>') return false;
    }
  }
  return true;
}

unsigned char Lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
unsigned char Upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Where the needle first occurs in the text, A-Z folded when `fold` (the
// needle is in lower case then); npos when nowhere. Candidates are the places where its first and its
// last byte both fit, in either case; they are looked for a piece of fixed
// size at a time, which the compiler turns into vector instructions, and
// only they are compared in full.
std::size_t Find(std::string_view text, std::string_view needle, bool fold) {
  constexpr std::size_t kNowhere = std::string_view::npos;
  const std::size_t m = needle.size();
  if (m == 0) return 0;
  if (text.size() < m) return kNowhere;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
  const unsigned char first = n[0], last = n[m - 1];
  const unsigned char firstOther = fold ? Upper(first) : first;
  const unsigned char lastOther = fold ? Upper(last) : last;
  const auto fits = [&](std::size_t at) {
    for (std::size_t i = 1; i + 1 < m; ++i) {
      if ((fold ? Lower(t[at + i]) : t[at + i]) != n[i]) return false;
    }
    return true;
  };
  const auto ends = [&](std::size_t at) {
    return ((t[at] == first) | (t[at] == firstOther)) &
           ((t[at + m - 1] == last) | (t[at + m - 1] == lastOther));
  };
  const std::size_t starts = text.size() - m + 1;
  constexpr std::size_t kPiece = 32;
  std::size_t at = 0;
  for (; at + kPiece <= starts; at += kPiece) {
    unsigned char candidate[kPiece];
    unsigned char any = 0;
    for (std::size_t j = 0; j < kPiece; ++j) {
      candidate[j] = ends(at + j);
      any |= candidate[j];
    }
    if (!any) continue;
    for (std::size_t j = 0; j < kPiece; ++j) {
      if (candidate[j] && fits(at + j)) return at + j;
    }
  }
  for (; at < starts; ++at) {
    if (ends(at) && fits(at)) return at;
  }
  return kNowhere;
}

std::string ErrorMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n))
               : "error " + std::to_string(code);
}

}  // namespace

struct MessageMatcher::Pattern {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
  std::unique_ptr<pcre2_jit_stack, JitStackFree> jitStack;
  bool compiled = false;
  bool wholeText = false;  // see MatchesLinesAtOnce
  std::string lines;       // the shown lines of the text being matched
};

MessageMatcher::MessageMatcher(MessageMatcher&&) noexcept = default;
MessageMatcher& MessageMatcher::operator=(MessageMatcher&&) noexcept = default;
MessageMatcher::~MessageMatcher() = default;

MessageMatcher MessageMatcher::Plain(std::string_view searchText, bool caseSensitive) {
  MessageMatcher matcher;
  matcher.caseSensitive_ = caseSensitive;
  matcher.needle_.reserve(searchText.size());
  for (const char c : searchText) {
    const auto byte = static_cast<unsigned char>(c);
    matcher.needle_ += static_cast<char>(caseSensitive ? byte : Lower(byte));
    matcher.needleHasLineEnd_ |= IsLineEndByte(byte);
  }
  return matcher;
}

std::optional<MessageMatcher> MessageMatcher::Regular(std::string_view pattern, bool caseSensitive,
                                                      PatternError& error) {
  MessageMatcher matcher;
  auto compiled = std::make_unique<Pattern>();
  // Texts are code page 437 bytes: a pattern may not switch to UTF-8.
  // Lines are joined by line feeds, the only newline; within one line ^
  // and $ mean its ends, multiline or not, and the last of several joined
  // lines may be empty.
  const std::uint32_t options = PCRE2_NEVER_UTF | PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX |
                                (caseSensitive ? 0 : PCRE2_CASELESS);
  const std::unique_ptr<pcre2_compile_context, CompileContextFree> compileContext(
      pcre2_compile_context_create(nullptr));
  if (!compileContext) {
    error = {ErrorMessage(PCRE2_ERROR_NOMEMORY), 0};
    return std::nullopt;
  }
  pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_LF);
  int code = 0;
  PCRE2_SIZE offset = 0;
  compiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     options, &code, &offset, compileContext.get()));
  if (!compiled->code) {
    error = {ErrorMessage(code), static_cast<std::size_t>(offset)};
    return std::nullopt;
  }
  compiled->compiled = pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE) == 0;
  compiled->data.reset(pcre2_match_data_create_from_pattern(compiled->code.get(), nullptr));
  compiled->context.reset(pcre2_match_context_create(nullptr));
  if (!compiled->data || !compiled->context) {
    error = {ErrorMessage(PCRE2_ERROR_NOMEMORY), 0};
    return std::nullopt;
  }
  pcre2_set_match_limit(compiled->context.get(), kMatchLimit);
  pcre2_set_depth_limit(compiled->context.get(), kDepthLimit);
  if (compiled->compiled) {
    // Without a stack of its own the compiled matcher has 32 KB of the
    // thread's stack.
    compiled->jitStack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    if (compiled->jitStack) {
      pcre2_jit_stack_assign(compiled->context.get(), nullptr, compiled->jitStack.get());
    }
  }
  compiled->wholeText = MatchesLinesAtOnce(pattern);
  matcher.pattern_ = std::move(compiled);
  return matcher;
}

bool MessageMatcher::IsCompiled() const { return pattern_ && pattern_->compiled; }

bool MessageMatcher::Contains(std::string_view text) const {
  return Find(text, needle_, !caseSensitive_) != std::string_view::npos;
}

MatchResult MessageMatcher::Run(std::string_view subject) {
  Pattern& p = *pattern_;
  const auto bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const int rc = p.compiled ? pcre2_jit_match(p.code.get(), bytes, subject.size(), 0, 0,
                                              p.data.get(), p.context.get())
                            : pcre2_match(p.code.get(), bytes, subject.size(), 0, 0, p.data.get(),
                                          p.context.get());
  if (rc >= 0) return MatchResult::kMatch;
  if (rc == PCRE2_ERROR_NOMATCH) return MatchResult::kNoMatch;
  // The limits, the compiled matcher's stack, memory: the subject could
  // not be decided.
  return MatchResult::kLimitHit;
}

std::optional<MatchSpan> MessageMatcher::Locate(std::string_view subject) {
  if (!pattern_) {
    const std::size_t at = Find(subject, needle_, !caseSensitive_);
    if (at == std::string_view::npos) return std::nullopt;
    return MatchSpan{at, needle_.size()};
  }
  if (Run(subject) != MatchResult::kMatch) return std::nullopt;
  const PCRE2_SIZE* found = pcre2_get_ovector_pointer(pattern_->data.get());
  if (found[0] > found[1] || found[1] > subject.size()) return std::nullopt;
  return MatchSpan{found[0], found[1] - found[0]};
}

MatchResult MessageMatcher::MatchField(std::string_view field) {
  if (pattern_) return Run(field);
  return Contains(field) ? MatchResult::kMatch : MatchResult::kNoMatch;
}

MatchResult MessageMatcher::MatchText(std::string_view stored, bool utf8) {
  std::string_view shown = ShownText(stored);
  if (shown.empty()) return MatchResult::kNoMatch;
  // Attribute codes below the kludge lines are not what the reader shows:
  // "\x01Rred" is found as "red". A kludge line's 0x01 stays.
  if (std::memchr(shown.data(), '\x01', shown.size())) {
    const KludgeBlock block = SplitKludgeLines(shown, true);
    if (HoldsAttributeCodes(block.shown)) {
      withoutCodes_.assign(block.kludges);
      withoutCodes_ += WithoutAttributeCodes(block.shown);
      shown = withoutCodes_;
    }
  }
  if (!pattern_) {
    // Lines break at the line-end bytes alone, and the shown text differs
    // from the stored one only in them: a search text without one is found
    // in the stored bytes exactly where the reader shows it.
    if (needleHasLineEnd_) return MatchResult::kNoMatch;
    return Contains(shown) ? MatchResult::kMatch : MatchResult::kNoMatch;
  }
  JoinShownLines(shown, pattern_->lines, utf8);
  const std::string_view lines = pattern_->lines;
  // One match over all lines first; a match within one line is a line's
  // match, and no line before the one where the match starts has one. A
  // match across a line end, or a limit, leaves the rest to one line at a
  // time.
  std::size_t from = 0;
  if (pattern_->wholeText) {
    const MatchResult whole = Run(lines);
    if (whole == MatchResult::kNoMatch) return whole;
    if (whole == MatchResult::kMatch) {
      const PCRE2_SIZE* found = pcre2_get_ovector_pointer(pattern_->data.get());
      const std::size_t start = found[0], end = found[1];
      if (start <= end && end <= lines.size() &&
          lines.substr(start, end - start).find('\n') == std::string_view::npos) {
        return whole;
      }
      if (start > 0 && start <= lines.size()) {
        const std::size_t lineEnd = lines.rfind('\n', start - 1);
        from = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
      }
    }
  }
  for (;;) {
    const std::size_t stop = lines.find('\n', from);
    const MatchResult result = Run(lines.substr(from, stop - from));
    if (result != MatchResult::kNoMatch) return result;
    if (stop == std::string_view::npos) return MatchResult::kNoMatch;
    from = stop + 1;
  }
}

}  // namespace tavro
