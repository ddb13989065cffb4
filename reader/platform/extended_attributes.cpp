#include "reader/platform/extended_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "reader/platform/fault_injection.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr const char* kSideFileHeader =
    "# tavro tags: file name, tab, tag name, tab, value; %XX stands for control bytes, % and #\n";

// One writer at a time per process: a side-file update reads, edits and
// replaces the whole file.
std::mutex sideFileMutex;

int LastError() { return errno != 0 ? errno : EIO; }

// Codes by which a file system turns down a user attribute it cannot hold:
// none at all (EOPNOTSUPP, the same number as ENOTSUP here), not for this
// file (EPERM), or not this large (E2BIG, ENOSPC; ext4 keeps about 4 KB).
bool Refused(int error) {
  return error == EOPNOTSUPP || error == EPERM || error == E2BIG || error == ENOSPC;
}

std::string AttributeName(const std::string& name) { return "user." + name; }

// The file a value belongs to, opened (so it exists and is no link), with
// the directory and the name its side-file entry is keyed by.
struct Target {
  File file;
  std::string directory;
  std::string name;
};

int OpenTarget(const std::string& path, Target& target) {
  const std::string resolved = ResolveName(path);
  errno = 0;
  target.file = File::Open(resolved, OpenMode::Read);
  if (!target.file) return LastError();
  const auto slash = resolved.rfind('/');
  if (slash == std::string::npos) {
    target.directory = ".";
  } else {
    target.directory = slash == 0 ? "/" : resolved.substr(0, slash);
  }
  target.name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  return 0;
}

std::string SidePath(const std::string& directory) {
  return directory == "/" ? std::string("/") + kTagSideFile : directory + "/" + kTagSideFile;
}

std::string Escape(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '%' || c == '#') {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

struct SideEntry {
  std::string file;
  std::string name;
  std::string value;
};

// False for comments, blank lines and anything not of the three fields.
bool ParseEntry(const std::string& line, SideEntry& entry) {
  if (line.empty() || line[0] == '#') return false;
  const auto first = line.find('\t');
  if (first == std::string::npos) return false;
  const auto second = line.find('\t', first + 1);
  if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) {
    return false;
  }
  return Unescape(line.substr(0, first), entry.file) &&
         Unescape(line.substr(first + 1, second - first - 1), entry.name) &&
         Unescape(line.substr(second + 1), entry.value) && !entry.file.empty() &&
         !entry.name.empty();
}

// The side file's lines; a missing side file has none.
int LoadSideFile(const std::string& sidePath, std::vector<std::string>& lines) {
  lines.clear();
  // One open serves the checks and the read. ENOENT says there is no side
  // file under any case of its name; other failures ask what is there.
  errno = 0;
  const File file = File::Open(sidePath, OpenMode::Read);
  const int openError = errno;
  if (!file && (openError == ENOENT || !FileExists(sidePath))) return 0;
  const auto size = file ? file.Size() : FileSize(sidePath);
  if (size && *size > kMaxTagSideFile) return EFBIG;
  if (!file) return openError != 0 ? openError : EIO;
  errno = 0;
  const auto contents = ReadWholeFile(file, kMaxTagSideFile);
  if (!contents) return LastError();
  std::size_t start = 0;
  while (start < contents->size()) {
    auto end = contents->find('\n', start);
    if (end == std::string::npos) end = contents->size();
    lines.push_back(contents->substr(start, end - start));
    start = end + 1;
  }
  return 0;
}

int ReadSideFile(const Target& target, const std::string& name, std::optional<std::string>& value) {
  std::vector<std::string> lines;
  if (const int error = LoadSideFile(SidePath(target.directory), lines)) return error;
  for (const auto& line : lines) {
    SideEntry entry;
    if (!ParseEntry(line, entry) || entry.file != target.name || entry.name != name) continue;
    if (entry.value.size() > kMaxAttributeValue) return ERANGE;
    if (!entry.value.empty()) value = std::move(entry.value);
    return 0;
  }
  return 0;
}

bool StillThere(const std::string& directory, const std::string& file) {
  struct stat info;
  return lstat((directory + "/" + file).c_str(), &info) == 0 || errno != ENOENT;
}

// Sets (or, with no value, drops) the target's entry for `name`. The file is
// rewritten only when that changes it; entries of files that are gone are
// dropped with it, and lines that are not entries are kept.
int UpdateSideFile(const Target& target, const std::string& name, const std::string* value) {
  const std::lock_guard<std::mutex> lock(sideFileMutex);
  const std::string sidePath = SidePath(target.directory);
  std::vector<std::string> lines;
  if (const int error = LoadSideFile(sidePath, lines)) return error;

  std::string contents = kSideFileHeader;
  bool changed = value != nullptr;
  bool keepFile = value != nullptr;
  for (const auto& line : lines) {
    SideEntry entry;
    if (!ParseEntry(line, entry)) {
      if (line.empty() || line[0] == '#') continue;
      contents += line;
      contents += '\n';
      keepFile = true;
      continue;
    }
    if ((entry.file == target.name && entry.name == name) ||
        !StillThere(target.directory, entry.file)) {
      changed = true;
      continue;
    }
    contents += line;
    contents += '\n';
    keepFile = true;
  }
  if (!changed) return 0;
  if (value) {
    contents += Escape(target.name) + '\t' + Escape(name) + '\t' + Escape(*value) + '\n';
  }
  errno = 0;
  if (!keepFile) return DeleteFile(sidePath) ? 0 : LastError();
  return ReplaceFileContents(sidePath, contents) ? 0 : LastError();
}

}  // namespace

int ReadAttribute(const std::string& path, const std::string& name, TagStore store,
                  std::optional<std::string>& value) {
  value.reset();
  if (name.empty()) return EINVAL;
  Target target;
  if (const int error = OpenTarget(path, target)) return error;
  if (store == TagStore::Automatic) {
    std::string buffer(kMaxAttributeValue, '\0');
    const ssize_t n = fgetxattr(target.file.Descriptor(), AttributeName(name).c_str(),
                                buffer.data(), buffer.size());
    if (n > 0) {
      buffer.resize(static_cast<std::size_t>(n));
      value = std::move(buffer);
      return 0;
    }
    if (n < 0 && errno != ENODATA && errno != EOPNOTSUPP) return errno;
  }
  return ReadSideFile(target, name, value);
}

int WriteAttribute(const std::string& path, const std::string& name, const std::string& value,
                   TagStore store) {
  if (name.empty() || value.empty()) return EINVAL;
  if (value.size() > kMaxAttributeValue) return E2BIG;
  Target target;
  if (const int error = OpenTarget(path, target)) return error;
  if (store == TagStore::Automatic) {
    const std::string attribute = AttributeName(name);
    const int fd = target.file.Descriptor();
    if (const int error = InjectedFault(SystemCall::SetAttribute)) {
      errno = error;
    } else if (fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0) == 0) {
      // The attribute wins on reading; an old side-file entry only goes stale.
      UpdateSideFile(target, name, nullptr);
      return 0;
    }
    if (!Refused(errno)) return errno;
    // A smaller old value must not hide the side file's new one.
    fremovexattr(fd, attribute.c_str());
  }
  return UpdateSideFile(target, name, &value);
}

int RemoveAttribute(const std::string& path, const std::string& name, TagStore store) {
  if (name.empty()) return EINVAL;
  Target target;
  if (const int error = OpenTarget(path, target)) return error;
  if (store == TagStore::Automatic &&
      fremovexattr(target.file.Descriptor(), AttributeName(name).c_str()) != 0 &&
      errno != ENODATA && !Refused(errno)) {
    return errno;
  }
  return UpdateSideFile(target, name, nullptr);
}

}  // namespace tavro
