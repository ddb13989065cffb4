// What a search across every BBS looks for, where, and in which order its
// results are listed; and the forms it takes for the index and the scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The fields a search looks in.
namespace search_field {
constexpr std::uint32_t kFrom = 1u << 0;
constexpr std::uint32_t kTo = 1u << 1;
constexpr std::uint32_t kSubject = 1u << 2;
constexpr std::uint32_t kText = 1u << 3;
constexpr std::uint32_t kAll = kFrom | kTo | kSubject | kText;
}  // namespace search_field

enum class SearchOrder {
  kNewestFirst,  // by the date and time the messages were written
  kByBbs,        // BBS by BBS, each in the order of its Messages.Dat
};

// Every BBS when `bbsDirectory` is empty; else that BBS, and within it one
// conference when `conference` is set.
struct SearchScope {
  std::string bbsDirectory;
  std::optional<std::uint16_t> conference;
};

struct SearchQuery {
  // As typed (UTF-8): words and "quoted phrases", each of which must occur;
  // or one regular expression.
  std::string text;
  bool regularExpression = false;
  std::uint32_t fields = search_field::kAll;
  SearchScope scope;
  SearchOrder order = SearchOrder::kNewestFirst;
};

// The words and quoted phrases of a word search, in order, without their
// quotes; blanks separate words, an unclosed quote runs to the end.
std::vector<std::string> SearchTerms(std::string_view text);

// The full-text expression that finds messages holding every term in one of
// the chosen fields: each term a quoted phrase (so no term is read as an
// operator), behind a filter naming the index's columns of those fields.
// Empty when there is no term or no field.
std::string IndexExpression(const std::vector<std::string>& terms, std::uint32_t fields);

// The index's column of each field, in the order search_field numbers them.
extern const char* const kIndexColumns[4];

}  // namespace tavro
