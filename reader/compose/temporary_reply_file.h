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
// directory, readable by the owner only, and writes `startingText` (CP437)
// into it as UTF-8. A name that exists in any form, a link included, is
// passed over. A file that cannot be written whole is removed again.
TemporaryReplyFile CreateTemporaryReplyFile(std::string_view startingText);

struct EditedText {
  bool read = false;
  std::string text;  // CP437
  int error = 0;     // errno when not read; EFBIG beyond kMaxEditedFile
};
// Far beyond any reply; only keeps a runaway file out of memory.
constexpr std::size_t kMaxEditedFile = 16u << 20;

// The edited file as CP437 (a character without a CP437 form becomes "?");
// a leading byte-order mark is dropped, and the text ends at a Ctrl-Z.
// Links are not followed.
EditedText ReadTemporaryReplyFile(const std::string& path);

}  // namespace tavro
