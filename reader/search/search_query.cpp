#include "reader/search/search_query.h"

namespace tavro {

const char* const kIndexColumns[4] = {"sender", "recipient", "subject", "body"};

std::vector<std::string> SearchTerms(std::string_view text) {
  std::vector<std::string> terms;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t end;
    std::size_t next;
    std::size_t start = i;
    if (text[i] == '"') {
      start = i + 1;
      end = text.find('"', start);
      if (end == std::string_view::npos) end = text.size();
      next = end + 1;
    } else {
      end = text.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = text.size();
      next = end;
    }
    if (end > start) terms.emplace_back(text.substr(start, end - start));
    i = next;
  }
  return terms;
}

std::string IndexExpression(const std::vector<std::string>& terms, std::uint32_t fields) {
  if (terms.empty() || (fields & search_field::kAll) == 0) return {};
  std::string expression = "{";
  for (std::size_t f = 0; f < 4; ++f) {
    if (!(fields & (1u << f))) continue;
    if (expression.size() > 1) expression += ' ';
    expression += kIndexColumns[f];
  }
  expression += "} : (";
  for (std::size_t t = 0; t < terms.size(); ++t) {
    if (t > 0) expression += " AND ";
    // Inside a quoted string a quote is written twice.
    expression += '"';
    for (const char c : terms[t]) {
      if (c == '"') expression += '"';
      expression += c;
    }
    expression += '"';
  }
  expression += ')';
  return expression;
}

}  // namespace tavro
