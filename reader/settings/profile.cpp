#include "reader/settings/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

const char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
  }
  return out;
}

std::string Quote(const std::string& text) { return '"' + Escape(text) + '"'; }

std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    if (at + 1 >= text.size()) return std::nullopt;
    const char next = text[++at];
    if (next == '\\' || next == '"') {
      out += next;
    } else if (next == 'x' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 &&
               HexValue(text[at + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
      at += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

void SkipBlanks(const std::string& line, std::size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
}

// A quoted text starting at `at`; `at` ends behind the closing quote.
std::optional<std::string> ReadQuoted(const std::string& line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::size_t end = at + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  if (end >= line.size()) return std::nullopt;
  const auto text = Unescape(line.substr(at + 1, end - at - 1));
  at = end + 1;
  return text;
}

std::optional<std::string> ReadHex(const std::string& line, std::size_t& at) {
  std::string bytes;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
    if (at + 1 >= line.size()) return std::nullopt;
    const int high = HexValue(line[at]);
    const int low = HexValue(line[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return bytes;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  }
  return out;
}

std::string CutText(const std::string& text, std::size_t maxLength) {
  return text.substr(0, std::min(text.find('\0'), maxLength));
}

}  // namespace

Profile::~Profile() { Close(); }

bool Profile::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  const std::string resolved = ResolveName(path);
  struct stat info;
  if (lstat(resolved.c_str(), &info) == 0) {
    // A link or anything else in the profile's place is not ours to replace.
    if (!S_ISREG(info.st_mode)) return false;
    const auto contents = ReadWholeFile(resolved, kProfileFileLimit);
    if (!contents) return false;
    Parse(*contents);
  } else if (errno != ENOENT || !ReplaceFileContents(resolved, std::string())) {
    return false;
  }
  path_ = resolved;
  open_ = true;
  return true;
}

void Profile::Parse(const std::string& contents) {
  std::optional<std::size_t> current;  // no section before the first header
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    std::size_t at = 0;
    SkipBlanks(line, at);
    const std::size_t close = line.find_last_not_of(" \t");
    if (at < line.size() && line[at] == '[' && line[close] == ']') {
      if (const auto name = Unescape(line.substr(at + 1, close - at - 1))) {
        current = SectionIndex(*name);
        continue;
      }
    }
    if (!current) {
      preamble_ += line + '\n';
      continue;
    }
    Section& section = sections_[*current];
    Line entry;
    entry.kind = Kind::Unread;
    if (const auto key = ReadQuoted(line, at)) {
      SkipBlanks(line, at);
      if (at < line.size() && line[at] == '=') {
        ++at;
        SkipBlanks(line, at);
        std::optional<std::string> value;
        Kind kind = Kind::Text;
        if (line.compare(at, 4, "hex:") == 0) {
          at += 4;
          value = ReadHex(line, at);
          kind = Kind::Data;
        } else {
          value = ReadQuoted(line, at);
        }
        SkipBlanks(line, at);
        // A key seen before keeps its first value; the repeat stays as it is.
        if (value && at == line.size() && !section.keys.count(*key)) {
          entry = Line{kind, *key, std::move(*value)};
        }
      }
    }
    if (entry.kind != Kind::Unread) {
      section.keys[entry.key] = section.lines.size();
    } else if (!section.lines.empty() && section.lines.back().kind == Kind::Unread) {
      section.lines.back().value += '\n' + line;  // one run of unread lines
      continue;
    } else {
      entry.value = std::move(line);
    }
    section.lines.push_back(std::move(entry));
  }
}

std::size_t Profile::SectionIndex(const std::string& app) {
  const auto found = sectionIndex_.find(app);
  if (found != sectionIndex_.end()) return found->second;
  sectionIndex_[app] = sections_.size();
  sections_.push_back(Section{app, {}, {}});
  return sections_.size() - 1;
}

std::optional<std::pair<std::size_t, std::size_t>> Profile::Find(const std::string& app,
                                                                 const std::string& key) const {
  const auto section = sectionIndex_.find(app);
  if (section == sectionIndex_.end()) return std::nullopt;
  const auto& keys = sections_[section->second].keys;
  const auto line = keys.find(key);
  if (line == keys.end()) return std::nullopt;
  return std::make_pair(section->second, line->second);
}

const Profile::Line* Profile::FindLine(const std::string& app, const std::string& key) const {
  const auto at = Find(app, key);
  return at ? &sections_[at->first].lines[at->second] : nullptr;
}

std::optional<std::string> Profile::QueryString(const std::string& app, const std::string& key,
                                                std::size_t maxLength) const {
  const Line* line = FindLine(app, key);
  if (!line || line->kind != Kind::Text) return std::nullopt;
  return CutText(line->value, maxLength);
}

std::optional<std::vector<unsigned char>> Profile::QueryData(const std::string& app,
                                                             const std::string& key,
                                                             std::size_t maxSize) const {
  const Line* line = FindLine(app, key);
  if (!line || line->kind != Kind::Data) return std::nullopt;
  const std::size_t size = std::min(line->value.size(), maxSize);
  return std::vector<unsigned char>(line->value.begin(), line->value.begin() + size);
}

void Profile::WriteString(const std::string& app, const std::string& key, const std::string& value,
                          std::size_t maxLength) {
  Store(app, key, Kind::Text, CutText(value, maxLength));
}

void Profile::WriteData(const std::string& app, const std::string& key, const void* data,
                        std::size_t size) {
  Store(app, key, Kind::Data, std::string(static_cast<const char*>(data), size));
}

void Profile::Store(const std::string& app, const std::string& key, Kind kind, std::string value) {
  if (!open_) return;
  if (const auto at = Find(app, key)) {
    Line& line = sections_[at->first].lines[at->second];
    if (line.kind == kind && line.value == value) return;
    line.kind = kind;
    line.value = std::move(value);
  } else {
    Section& section = sections_[SectionIndex(app)];
    section.keys[key] = section.lines.size();
    section.lines.push_back(Line{kind, key, std::move(value)});
  }
  changed_ = true;
}

std::string Profile::Render() const {
  std::string out = preamble_;
  for (const Section& section : sections_) {
    out += '[' + Escape(section.name) + "]\n";
    for (const Line& line : section.lines) {
      switch (line.kind) {
        case Kind::Unread:
          out += line.value;
          break;
        case Kind::Text:
          out += Quote(line.key) + " = " + Quote(line.value);
          break;
        case Kind::Data:
          out += Quote(line.key) + " = hex:" + Hex(line.value);
          break;
      }
      out += '\n';
    }
  }
  return out;
}

bool Profile::Close() {
  bool written = true;
  if (open_ && changed_) {
    // Never write a file that the next Open would refuse.
    const std::string contents = Render();
    written = contents.size() <= kProfileFileLimit && ReplaceFileContents(path_, contents);
  }
  open_ = false;
  changed_ = false;
  path_.clear();
  preamble_.clear();
  sections_.clear();
  sectionIndex_.clear();
  return written;
}

}  // namespace tavro
