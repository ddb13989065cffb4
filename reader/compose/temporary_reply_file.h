// The file an editor session hands the editor: a fresh name in the
// temporary directory, created so that nothing planted under that name is
// ever written through, holding the starting text as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tavro {

// $TEMP, else $TMPDIR, else "" (the current directory); an empty variable
// counts as unset.
std::string TemporaryReplyDirectory();

enum class TemporaryFileResult {
  Created,
  NoFreeName,    // tvrreply.000 .. tvrreply.999 all exist
  CannotCreate,  // the file could not be made or written; `error` says why
};

struct TemporaryReplyFile {
  TemporaryFileResult result = TemporaryFileResult::CannotCreate;
  std::string path;  // when created
  int error = 0;     // errno, for CannotCreate
};

// Creates the first free "tvrreply.NNN" (000 to 999) of the temporary
// directory, readable by the owner only, and writes `startingText` (CP437,
// or UTF-8 already when `utf8`) into it as UTF-8. A name that exists in any
// form, a link included, is passed over. A file that cannot be written
// whole is removed again.
TemporaryReplyFile CreateTemporaryReplyFile(std::string_view startingText, bool utf8 = false);

struct EditedText {
  bool read = false;
  std::string text;  // CP437, or UTF-8 when read so
  int error = 0;     // errno when not read; EFBIG beyond kMaxEditedFile
};
// Far beyond any reply; only keeps a runaway file out of memory.
constexpr std::size_t kMaxEditedFile = 16u << 20;

// The edited file as CP437 (a character without a CP437 form becomes "?"),
// or with `utf8` as UTF-8 (a malformed byte becomes "?"); a leading
// byte-order mark is dropped, and the text ends at a Ctrl-Z. Links are not
// followed.
EditedText ReadTemporaryReplyFile(const std::string& path, bool utf8 = false);

}  // namespace tavro
