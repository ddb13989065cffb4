// The profile file: named values grouped under application names, kept as
// a text file a person can read and edit:
//
//   [Vandrel TAVRO]
//   "Inbound Path" = "/home/me/qwk"
//   "Colors" = hex:220007000000...
//
// Keys and texts are quoted; a backslash escapes "\" and the quote, and
// \xHH stands for a control byte. Lines the store cannot read (comments,
// damage) are kept as they are when the file is written back.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavro {

// Longest text a string value holds; longer texts are cut.
constexpr std::size_t kProfileStringLength = 260;
// Larger files are not profiles of ours; they are refused, never rewritten.
constexpr std::size_t kProfileFileLimit = 4 * 1024 * 1024;

class Profile {
 public:
  Profile() = default;
  ~Profile();  // Close()
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // Reads the file, creating an empty one when none exists; false when it
  // cannot be read or created.
  bool Open(const std::string& path);
  bool IsOpen() const { return open_; }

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

  // Writes the file back when anything changed (a new file renamed over the
  // old one); false when that fails. True when nothing needed writing.
  bool Close();

 private:
  enum class Kind { Unread, Text, Data };
  struct Line {
    Kind kind = Kind::Unread;
    std::string key;
    std::string value;  // for Unread: a run of raw lines, joined by line feeds
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    std::map<std::string, std::size_t> keys;  // key -> index into lines
  };

  void Parse(const std::string& contents);
  std::size_t SectionIndex(const std::string& app);  // adds the section when missing
  // Where the key's line is: section and line index.
  std::optional<std::pair<std::size_t, std::size_t>> Find(const std::string& app,
                                                          const std::string& key) const;
  const Line* FindLine(const std::string& app, const std::string& key) const;
  void Store(const std::string& app, const std::string& key, Kind kind, std::string value);
  std::string Render() const;

  std::string path_;
  bool open_ = false;
  bool changed_ = false;
  std::string preamble_;           // raw lines before the first section, each ending in a line feed
  std::vector<Section> sections_;  // one per name; a repeated header adds to it
  std::map<std::string, std::size_t> sectionIndex_;
};

}  // namespace tavro
