// The profile file: named values grouped under application names, kept as
// a text file a person can read and edit:
//
//   [Vandrel TAVRO]
//   "Inbound Path" = "/home/me/qwk"
//   "Colors" = hex:220007000000...
//
// Keys and texts are quoted; a backslash escapes "\" and the quote, and
// \xHH stands for a control byte. A line ends at its line feed; carriage
// returns just before it (or at the end of the file) belong to the line end.
// Writing back changes only the lines of the values written: every other
// line keeps its bytes and its line end, comments and damage included, and
// new lines take the line end the file uses.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro {

// Longest text a string value holds; longer texts are cut.
constexpr std::size_t kProfileStringLength = 260;
// Larger files are not profiles of ours; they are refused, never rewritten.
constexpr std::size_t kProfileFileLimit = 4 * 1024 * 1024;

// Where the text of a profile is kept.
class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // The stored text ("" for a new store); nullopt when it cannot be read.
  virtual std::optional<std::string> Load() = 0;
  // Replaces the stored text; false when that fails.
  virtual bool Save(const std::string& contents) = 0;
};

// The profile file at `path`, found ignoring case. A missing file is created
// empty by Load; a link or anything else in its place, or a file larger than
// kProfileFileLimit, cannot be read. Save renames a new file over it; when
// the first save after Load made the file fails, the empty file goes again.
class ProfileFile : public ProfileStore {
 public:
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> Load() override;
  bool Save(const std::string& contents) override;

 private:
  std::string path_;
  bool created_ = false;  // Load made the file, and no save has filled it yet
};

// A profile held in memory.
class ProfileText : public ProfileStore {
 public:
  explicit ProfileText(std::string text = std::string()) : text_(std::move(text)) {}
  std::optional<std::string> Load() override { return text_; }
  bool Save(const std::string& contents) override;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class Profile {
 public:
  Profile() = default;
  ~Profile();  // Close()
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // Reads the store, which must outlive the open profile; false when it
  // cannot be read.
  bool Open(ProfileStore& store);
  bool IsOpen() const { return store_ != nullptr; }

  // The text stored for the key, cut at its first zero byte and at
  // maxLength; nullopt when absent or stored as data.
  std::optional<std::string> QueryString(const std::string& app, const std::string& key,
                                         std::size_t maxLength = kProfileStringLength) const;
  // At most maxSize bytes of the block stored for the key; nullopt when
  // absent or stored as text.
  std::optional<std::vector<unsigned char>> QueryData(const std::string& app,
                                                      const std::string& key,
                                                      std::size_t maxSize) const;
  void WriteString(const std::string& app, const std::string& key, const std::string& value,
                   std::size_t maxLength = kProfileStringLength);
  void WriteData(const std::string& app, const std::string& key, const void* data,
                 std::size_t size);

  // Saves the text back when anything changed; false when that fails. True
  // when nothing needed writing.
  bool Close();

 private:
  enum class Kind { Unread, Text, Data };
  struct Line {
    Kind kind = Kind::Unread;
    std::string key;
    std::string value;
    // The line as the file has it, without its end, in contents_; for a run
    // of unread lines all of them, with the ends of all but the last.
    std::string_view text;
    std::string_view end;  // carriage returns and the line feed; "" at the end of the file
    std::string written;   // when not empty, the line a write made, in place of `text`
  };
  struct Section {
    std::string name;
    // Lines of the file from its header to the end of its last block of
    // lines (a repeated header adds a block); new keys go after them.
    std::optional<std::size_t> lastLine;  // into lines_
    // A list, stable for the pointers into it and free while empty.
    std::list<Line> added;
    std::map<std::string_view, Line*> keys;  // views of the lines' own keys
  };

  // Splits contents_ into lines_ and sections_.
  void Parse();
  std::size_t SectionIndex(const std::string& app);  // adds the section when missing
  Line* FindLine(const std::string& app, const std::string& key) const;
  void Store(const std::string& app, const std::string& key, Kind kind, std::string value);
  void AppendLine(std::string& out, const Line& line) const;
  std::string Render() const;

  ProfileStore* store_ = nullptr;
  bool changed_ = false;
  std::string contents_;          // the text read, which the lines view
  std::string_view newLineEnd_;   // for added lines: the file's first line end
  std::deque<Line> lines_;        // the file's lines in order, section headers included
  std::deque<Section> sections_;  // one per name; never moved, for the pointers into them
  std::map<std::string, std::size_t> sectionIndex_;
};

}  // namespace tavro
