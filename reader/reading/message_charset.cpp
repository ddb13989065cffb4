#include "reader/reading/message_charset.h"

#include <cctype>
#include <strings.h>

#include "reader/platform/charset.h"

namespace tavro {
namespace {

// Longest identifier taken; the registered ones are far shorter.
constexpr std::size_t kMaxIdentifier = 32;

struct Alias {
  const char* identifier;
  const char* iconvName;  // nullptr: CP437
};
// The identifiers FidoNet's character-set kludge uses where they differ
// from iconv's names; any other is given to iconv as it is.
constexpr Alias kAliases[] = {
    {"IBMPC", nullptr},        {"CP437", nullptr},        {"PC-8", nullptr},
    {"ASCII", nullptr},        {"US-ASCII", nullptr},     {"LATIN-1", "ISO-8859-1"},
    {"LATIN-2", "ISO-8859-2"}, {"LATIN-5", "ISO-8859-9"}, {"LATIN-9", "ISO-8859-15"},
    {"MAC", "MACINTOSH"},
};

bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxIdentifier) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
      return false;
    }
  }
  return true;
}

}  // namespace

MessageCharset CharsetOfMessage(const KludgeBlock& kludges, bool utf8) {
  MessageCharset charset;
  if (utf8) {
    charset.kind = MessageCharset::Kind::kUtf8;
    return charset;
  }
  std::string_view value = KludgeValue(kludges, KludgeKind::Charset);
  const std::size_t blank = value.find_first_of(" \t");
  const std::string identifier(value.substr(0, blank));
  if (!PlainName(identifier)) return charset;
  if (NamesUtf8(value)) {
    charset.kind = MessageCharset::Kind::kUtf8;
    return charset;
  }
  for (const Alias& alias : kAliases) {
    if (strcasecmp(identifier.c_str(), alias.identifier) == 0) {
      if (!alias.iconvName) return charset;
      charset.kind = MessageCharset::Kind::kOther;
      charset.iconvName = alias.iconvName;
      return charset;
    }
  }
  charset.kind = MessageCharset::Kind::kOther;
  charset.iconvName = identifier;
  return charset;
}

std::optional<std::string> MessageTextInUtf8(std::string_view bytes,
                                             const MessageCharset& charset) {
  if (charset.kind != MessageCharset::Kind::kOther) return std::nullopt;
  return CharsetToUtf8(bytes, charset.iconvName);
}

}  // namespace tavro
