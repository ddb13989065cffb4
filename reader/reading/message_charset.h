// The character set a message is written in: CP437 as QWK has it, UTF-8
// where its HEADERS.DAT section says so, or the set its CHRS or CHARSET
// kludge line names ("CHRS: CP850 2": an identifier, then a level that
// says how many bytes a character takes, which iconv knows by itself).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "reader/files/kludge_lines.h"

namespace tavro {

struct MessageCharset {
  enum class Kind {
    kCodePage437,  // the project's own table: iconv does not map the BBS
                   // graphics of 0x01-0x1F and 0x7F
    kUtf8,
    kOther,  // converted by iconv
  };
  Kind kind = Kind::kCodePage437;
  std::string iconvName;  // kOther: the name iconv knows the set by
};

// The set of a message whose kludge lines are `kludges`; `utf8` (its
// HEADERS.DAT section says UTF-8) wins over a kludge line. Identifiers of
// CP437 and of ASCII (a part of it) give kCodePage437, and so does one that
// is not a plain name; the identifiers that are not iconv's names of their
// sets ("LATIN-1", "MAC", ...) are given those names.
MessageCharset CharsetOfMessage(const KludgeBlock& kludges, bool utf8);

// `bytes` of a kOther message as UTF-8; nullopt for the other kinds and
// for a set iconv does not know, whose text stays CP437.
std::optional<std::string> MessageTextInUtf8(std::string_view bytes,
                                             const MessageCharset& charset);

}  // namespace tavro
