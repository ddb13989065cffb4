#include "reader/compose/starting_text.h"

#include <algorithm>
#include <unordered_set>

#include "reader/compose/line_formatter.h"
#include "reader/files/network_address.h"

namespace tavro {
namespace {

constexpr std::string_view kSignatureRule = " ---";

std::string TrimmedField(const MessageHeader& h, std::size_t offset, std::size_t width) {
  std::string field = HeaderField(h, offset, width);
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

// The text after its first line and the line ends that follow it.
std::string_view AfterFirstLine(std::string_view text) {
  std::size_t at = text.find('\n');
  if (at == std::string_view::npos) return {};
  while (at < text.size() && text[at] == '\n') ++at;
  return text.substr(at);
}

std::string_view WithoutNetAddressLine(std::string_view text, std::string_view label) {
  return BeginsWithNetAddressLine(text, label) ? AfterFirstLine(text) : text;
}

// Where the line ending at `end` starts.
std::size_t LineStart(std::string_view text, std::size_t end) {
  const std::size_t lineEnd = text.rfind('\n', end == 0 ? 0 : end - 1);
  return end == 0 || lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
}

// The length of `text` without a signature block at its end (the whole
// length when it has none). The block follows a line end, unless the text
// is nothing else. The rule with a tagline line below it is tried first, so
// that a tagline of dashes is not taken for the rule.
std::size_t WithoutSignature(std::string_view text, std::string_view cutline) {
  const std::size_t cutStart = LineStart(text, text.size());
  const std::string_view cut = text.substr(cutStart);
  if (cutStart == 0 || cut.size() != cutline.size() + 1 || cut[0] != ' ' ||
      cut.substr(1) != cutline) {
    return text.size();
  }
  const std::size_t nearStart = LineStart(text, cutStart - 1);
  const std::string_view nearLine = text.substr(nearStart, cutStart - 1 - nearStart);
  const auto before = [](std::size_t start) { return start > 0 ? start - 1 : 0; };
  if (nearStart > 0 && !nearLine.empty() && nearLine[0] == ' ') {
    const std::size_t ruleStart = LineStart(text, nearStart - 1);
    if (text.substr(ruleStart, nearStart - 1 - ruleStart) == kSignatureRule) {
      return before(ruleStart);
    }
  }
  return nearLine == kSignatureRule ? before(nearStart) : text.size();
}

}  // namespace

bool BeginsWithNetAddressLine(std::string_view text, std::string_view label) {
  if (text.substr(0, label.size()) != label) return false;
  const std::string_view rest = text.substr(label.size());
  return IsNetAddressLine(rest.substr(0, rest.find('\n')));
}

std::string NetworkAddressOf(std::string_view text, std::string_view label) {
  if (!BeginsWithNetAddressLine(text, label)) return {};
  std::string_view rest = text.substr(label.size());
  rest = rest.substr(0, rest.find('\n'));
  return std::string(rest.substr(rest.find_first_not_of(" \t")));
}

AnsweredFields HeaderFields(const MessageHeader& h) {
  return {TrimmedField(h, header::kTo, header::kNameWidth),
          TrimmedField(h, header::kFrom, header::kNameWidth),
          TrimmedField(h, header::kSubject, header::kNameWidth)};
}

std::string MakeQuotePrefix(std::string_view name, bool utf8) {
  // The character starting at `at`: one byte, or its UTF-8 sequence.
  const auto initial = [&](std::size_t at) {
    std::size_t end = at + 1;
    while (utf8 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
      ++end;
    }
    return name.substr(at, end - at);
  };
  std::string prefix = " ";
  std::size_t at = name.find_first_not_of(' ');
  if (at != std::string_view::npos) {
    prefix += initial(at);
    at = name.find(' ', at);
    if (at != std::string_view::npos) at = name.find_first_not_of(' ', at);
    if (at != std::string_view::npos) prefix += initial(at);
  }
  return prefix + "> ";
}

void WriteAttribution(std::string& out, const MessageHeader& answered,
                      const AnsweredFields& fields, const ProgramOptions& options) {
  const std::string& pattern = options.attribution;
  if (!options.preferences.attributeQuotes || pattern.empty()) return;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%') {
      out += pattern[at];
      continue;
    }
    if (++at == pattern.size()) {
      out += '%';
      break;
    }
    switch (pattern[at]) {
      case 's':
        out += fields.from;
        break;
      case 'r':
        out += fields.to;
        break;
      case 'j':
        out += fields.subject;
        break;
      case 'd':
        out += HeaderField(answered, header::kDate, header::kDateWidth);
        break;
      case 't':
        out += HeaderField(answered, header::kTime, header::kTimeWidth);
        break;
      case '_':
        out += '\n';
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += pattern[at];
    }
  }
  out += "\n\n";
}

void WriteQuotedText(std::string& out, std::string_view text, std::string_view prefix,
                     const ProgramOptions& options, bool utf8) {
  out += FormatText(WithoutNetAddressLine(text, "From: "), options.preferences.wrapColumn, prefix,
                    utf8);
  out += "\n\n";
}

bool HoldsWritersText(std::string_view edited, std::string_view given) {
  const auto eachLine = [](std::string_view text, const auto& take) {
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      std::string_view line = text.substr(start, end - start);
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first != std::string_view::npos) {
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (take(line)) return true;
      }
      start = end + 1;
    }
    return false;
  };
  std::unordered_set<std::string_view> givenLines;
  eachLine(given, [&](std::string_view line) {
    givenLines.insert(line);
    return false;
  });
  return eachLine(edited, [&](std::string_view line) { return givenLines.count(line) == 0; });
}

void WriteReEditText(std::string& out, std::string_view replyText, std::string_view cutline) {
  std::string_view text = WithoutNetAddressLine(replyText, "To: ");
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  // The reply file ends the last line as well.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  out.append(text.substr(0, WithoutSignature(text, cutline)));
}

}  // namespace tavro
