// How the filter looks for its search text in one message: in a header
// field, and in the text line by line as the reading window shows it. A
// plain text is compared byte for byte or with A-Z folded to a-z; a regular
// expression is matched by PCRE2 (compiled to machine code when the library
// can), caseless through the library rather than by changing the pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

enum class MatchResult {
  kNoMatch,
  kMatch,
  // The regular expression gave up on a field or a line: its backtracking
  // or stack limit was reached before it could tell.
  kLimitHit,
};

// Why a regular expression was refused: the library's message and the
// offset in the pattern where it stopped.
struct PatternError {
  std::string message;
  std::size_t offset = 0;
};

// Where a match lies in the field or line it was found in.
struct MatchSpan {
  std::size_t start = 0;
  std::size_t length = 0;
};

class MessageMatcher {
 public:
  static MessageMatcher Plain(std::string_view searchText, bool caseSensitive);
  // nullopt, with `error` set, when the pattern does not compile or memory
  // runs out.
  static std::optional<MessageMatcher> Regular(std::string_view pattern, bool caseSensitive,
                                               PatternError& error);

  MessageMatcher(MessageMatcher&&) noexcept;
  MessageMatcher& operator=(MessageMatcher&&) noexcept;
  ~MessageMatcher();

  // A header field as the list shows it (trimmed).
  MatchResult MatchField(std::string_view field);
  // A text as the file stores it, searched as the reader shows it (see
  // ShownText and JoinShownLines, and without Ctrl-A attribute codes below
  // its kludge lines): a match lies within one line. An empty text never
  // matches. `utf8`: the message's text is UTF-8.
  MatchResult MatchText(std::string_view stored, bool utf8 = false);

  // The first match in one field or one shown line; nullopt when there is
  // none or a regular expression hit its limit.
  std::optional<MatchSpan> Locate(std::string_view subject);

  // Whether regular expressions run as compiled machine code.
  bool IsCompiled() const;

 private:
  struct Pattern;  // the compiled expression and its match state

  MessageMatcher() = default;
  bool Contains(std::string_view text) const;
  // One call of the library on a field, a line, or joined lines.
  MatchResult Run(std::string_view subject);

  // Plain text: the search text, A-Z folded unless case-sensitive.
  std::string needle_;
  bool caseSensitive_ = true;
  bool needleHasLineEnd_ = false;
  std::string withoutCodes_;  // the text being matched, its attribute codes left out
  std::unique_ptr<Pattern> pattern_;
};

}  // namespace tavro
