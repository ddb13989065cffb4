// Whether one message matches a search across every BBS, and where: the
// terms of a word search each in one of the chosen fields (ignoring case),
// or a regular expression in any of them. A message's text is searched as
// the reading window shows it, line by line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reader/reading/message_matcher.h"
#include "reader/search/bbs_messages.h"
#include "reader/search/search_hit.h"
#include "reader/search/search_query.h"

namespace tavro {

class SearchMatcher {
 public:
  // nullopt, with `error` set, when the query's regular expression does
  // not compile; a word search without a term matches nothing.
  static std::optional<SearchMatcher> Make(const SearchQuery& query, PatternError& error);

  // Whether the message matches; when it does and `hit` is given, the hit
  // is filled from the message and its first match.
  bool Matches(const WalkedMessage& message, SearchHit* hit);
  // Fills the hit from a message the index found: the first place a term
  // occurs as typed marks the line, else the text's first line stands.
  void Describe(const WalkedMessage& message, SearchHit& hit);

 private:
  // One matcher per term (or the one expression), for texts in the code
  // page and for texts in UTF-8, whose bytes differ for the same letters.
  struct Term {
    MessageMatcher cp437;
    MessageMatcher utf8;
  };
  SearchMatcher() = default;
  bool Locate(const WalkedMessage& message, Term& term, SearchHit* hit);

  std::vector<Term> terms_;
  std::uint32_t fields_ = 0;
  std::string lines_;  // the shown lines of the text being searched
};

// The hit's fields from the message, the match left empty.
void FillHitFields(const WalkedMessage& message, SearchHit& hit);

}  // namespace tavro
