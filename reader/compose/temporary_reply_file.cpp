#include "reader/compose/temporary_reply_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "reader/platform/cp437.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr int kNameCount = 1000;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string NameInDirectory(const std::string& directory, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "tvrreply.%03d", number);
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

std::string TemporaryReplyDirectory() {
  for (const char* variable : {"TEMP", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return std::string();
}

TemporaryReplyFile CreateTemporaryReplyFile(std::string_view startingText, bool utf8) {
  TemporaryReplyFile created;
  const std::string directory = TemporaryReplyDirectory();
  for (int number = 0; number < kNameCount; ++number) {
    const std::string path = NameInDirectory(directory, number);
    File file = File::Open(path, OpenMode::CreateNew);
    if (!file) {
      if (errno == EEXIST) continue;
      created.error = errno;
      return created;
    }
    const std::string text = utf8 ? std::string(startingText) : Cp437ToUtf8(startingText);
    if (!file.Write(text.data(), text.size())) {
      created.error = errno;
      file.Close();
      DeleteFile(path);
      return created;
    }
    created.result = TemporaryFileResult::Created;
    created.path = path;
    return created;
  }
  created.result = TemporaryFileResult::NoFreeName;
  return created;
}

EditedText ReadTemporaryReplyFile(const std::string& path, bool utf8) {
  EditedText edited;
  const auto size = FileSize(path);
  if (size && *size > kMaxEditedFile) {
    edited.error = EFBIG;
    return edited;
  }
  errno = 0;
  const auto contents = ReadWholeFile(path, kMaxEditedFile);
  if (!contents) {
    edited.error = errno ? errno : EIO;
    return edited;
  }
  std::string_view text = *contents;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  // A Ctrl-Z ends the text. Only the control itself: the arrow that CP437
  // also writes as 26 is text.
  text = text.substr(0, text.find('\x1A'));
  edited.text = utf8 ? ValidUtf8(text) : Utf8ToCp437(text);
  edited.read = true;
  return edited;
}

}  // namespace tavro
