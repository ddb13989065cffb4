#include "reader/settings/profile_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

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

void AppendEscaped(std::string& out, const std::string& text) {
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
}

void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  AppendEscaped(out, text);
  out += '"';
}

std::optional<std::string> Unescape(std::string_view text) {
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

void SkipBlanks(std::string_view line, std::size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
}

// A quoted text starting at `at`; `at` ends behind the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::size_t end = at + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  if (end >= line.size()) return std::nullopt;
  auto text = Unescape(line.substr(at + 1, end - at - 1));
  at = end + 1;
  return text;
}

std::optional<std::string> ReadHex(std::string_view line, std::size_t& at) {
  std::string bytes;
  bytes.reserve((line.size() - at) / 2);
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

void AppendHex(std::string& out, const std::string& bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
  }
}

std::string CutText(const std::string& text, std::size_t maxLength) {
  return text.substr(0, std::min(text.find('\0'), maxLength));
}

}  // namespace

std::optional<std::string> ProfileFile::Load() {
  if (path_.empty()) return std::nullopt;
  const std::string resolved = ResolveName(path_);
  struct stat info;
  if (lstat(resolved.c_str(), &info) == 0) {
    // A link or anything else in the profile's place is not ours to replace.
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    return ReadWholeFile(resolved, kProfileFileLimit);
  }
  if (errno != ENOENT || !ReplaceFileContents(resolved, std::string())) return std::nullopt;
  created_ = true;
  return std::string();
}

bool ProfileFile::Save(const std::string& contents) {
  if (path_.empty()) return false;
  if (ReplaceFileContents(path_, contents)) {
    created_ = false;
    return true;
  }
  if (created_) {
    const ErrnoKept kept;
    DeleteFile(path_);
    created_ = false;
  }
  return false;
}

bool ProfileText::Save(const std::string& contents) {
  text_ = contents;
  return true;
}

Profile::~Profile() { Close(); }

bool Profile::Open(ProfileStore& store) {
  Close();
  auto contents = store.Load();
  if (!contents || contents->size() > kProfileFileLimit) return false;
  contents_ = std::move(*contents);
  Parse();
  store_ = &store;
  return true;
}

void Profile::Parse() {
  const std::string& contents = contents_;
  std::optional<std::size_t> current;  // no section before the first header
  bool runOpen = false;                // lines_.back() is a run of unread lines that goes on
  std::size_t start = 0;
  while (start < contents.size()) {
    const std::size_t lineFeed = contents.find('\n', start);
    const std::size_t next = lineFeed == std::string::npos ? contents.size() : lineFeed + 1;
    std::size_t textEnd = lineFeed == std::string::npos ? contents.size() : lineFeed;
    while (textEnd > start && contents[textEnd - 1] == '\r') --textEnd;
    const std::string_view line(contents.data() + start, textEnd - start);
    const std::string_view end(contents.data() + textEnd, next - textEnd);
    start = next;
    if (newLineEnd_.empty() && lineFeed != std::string::npos) {
      newLineEnd_ = end.size() > 1 ? "\r\n" : "\n";
    }

    std::size_t at = 0;
    SkipBlanks(line, at);
    const std::size_t close = line.find_last_not_of(" \t");
    if (at < line.size() && line[at] == '[' && line[close] == ']') {
      if (const auto name = Unescape(line.substr(at + 1, close - at - 1))) {
        current = SectionIndex(*name);
        lines_.push_back(Line{Kind::Unread, {}, {}, line, end, {}});
        sections_[*current].lastLine = lines_.size() - 1;
        runOpen = false;
        continue;
      }
    }
    Line entry;
    decltype(Section::keys)::iterator place;  // where a new key goes in its section's keys
    if (current) {
      auto key = ReadQuoted(line, at);
      SkipBlanks(line, at);
      if (key && at < line.size() && line[at] == '=') {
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
        if (value && at == line.size()) {
          auto& keys = sections_[*current].keys;
          place = keys.lower_bound(*key);
          if (place == keys.end() || place->first != *key)
            entry = Line{kind, std::move(*key), std::move(*value), {}, {}, {}};
        }
      }
    }
    if (entry.kind != Kind::Unread) {
      entry.text = line;
      entry.end = end;
      lines_.push_back(std::move(entry));
      sections_[*current].keys.emplace_hint(place, lines_.back().key, &lines_.back());
      runOpen = false;
    } else if (runOpen) {
      // The run's lines lie one after the other in contents_.
      Line& run = lines_.back();
      run.text = std::string_view(
          run.text.data(), static_cast<std::size_t>(line.data() + line.size() - run.text.data()));
      run.end = end;
    } else {
      lines_.push_back(Line{Kind::Unread, {}, {}, line, end, {}});
      runOpen = true;
    }
    if (current) sections_[*current].lastLine = lines_.size() - 1;
  }
  // Without a line feed, carriage returns ending the file are a CR LF that
  // lacks its LF: the next save completes it, so new lines take CR LF too.
  if (newLineEnd_.empty())
    newLineEnd_ = !lines_.empty() && !lines_.back().end.empty() ? "\r\n" : "\n";
}

std::size_t Profile::SectionIndex(const std::string& app) {
  const auto found = sectionIndex_.find(app);
  if (found != sectionIndex_.end()) return found->second;
  sectionIndex_[app] = sections_.size();
  sections_.push_back(Section{app, std::nullopt, {}, {}});
  return sections_.size() - 1;
}

Profile::Line* Profile::FindLine(const std::string& app, const std::string& key) const {
  const auto section = sectionIndex_.find(app);
  if (section == sectionIndex_.end()) return nullptr;
  const auto& keys = sections_[section->second].keys;
  const auto line = keys.find(key);
  return line == keys.end() ? nullptr : line->second;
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
  if (!store_) return;
  Line* line = FindLine(app, key);
  if (line) {
    if (line->kind == kind && line->value == value) return;
    line->kind = kind;
    line->value = std::move(value);
  } else {
    Section& section = sections_[SectionIndex(app)];
    section.added.push_back(Line{kind, key, std::move(value), {}, newLineEnd_, {}});
    line = &section.added.back();
    section.keys[line->key] = line;
  }
  // Built in one buffer: a profile save writes every setting.
  std::string& text = line->written;
  text.clear();
  text.reserve(key.size() + 2 * line->value.size() + 10);
  AppendQuoted(text, key);
  text += " = ";
  if (kind == Kind::Text) {
    AppendQuoted(text, line->value);
  } else {
    text += "hex:";
    AppendHex(text, line->value);
  }
  changed_ = true;
}

void Profile::AppendLine(std::string& out, const Line& line) const {
  // The file's last line had no line feed, and now a line follows it.
  if (!out.empty() && out.back() != '\n') out += out.back() == '\r' ? "\n" : newLineEnd_;
  out += line.written.empty() ? line.text : std::string_view(line.written);
  out += line.end;
}

std::string Profile::Render() const {
  std::vector<const Section*> addedAfter(lines_.size(), nullptr);
  for (const Section& section : sections_) {
    if (section.lastLine) addedAfter[*section.lastLine] = &section;
  }
  std::string out;
  out.reserve(contents_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    AppendLine(out, lines_[i]);
    if (addedAfter[i]) {
      for (const Line& line : addedAfter[i]->added) AppendLine(out, line);
    }
  }
  for (const Section& section : sections_) {
    if (section.lastLine) continue;
    Line header{Kind::Unread, {}, {}, {}, newLineEnd_, "["};
    AppendEscaped(header.written, section.name);
    header.written += ']';
    AppendLine(out, header);
    for (const Line& line : section.added) AppendLine(out, line);
  }
  return out;
}

bool Profile::Close() {
  bool written = true;
  if (store_ && changed_) {
    // Never write a text that the next Open would refuse.
    const std::string contents = Render();
    written = contents.size() <= kProfileFileLimit && store_->Save(contents);
  }
  store_ = nullptr;
  changed_ = false;
  newLineEnd_ = std::string_view();
  lines_.clear();
  sections_.clear();
  sectionIndex_.clear();
  contents_.clear();
  return written;
}

}  // namespace tavro
