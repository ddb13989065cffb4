// The user's taglines: the tagline file in the home, loaded on a thread of
// its own, and the tagline proposed next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "reader/platform/ready_event.h"
#include "reader/settings/program_options.h"

namespace tavro {

// UTF-8 on disk, one tagline per line; the list holds CP437 bytes.
constexpr const char* kTaglineFileName = "TagLines.txt";
// A longer line gives several taglines of this many characters.
constexpr std::size_t kTaglinePiece = 127;
// The count is 16-bit.
constexpr std::size_t kMaxTaglines = 65535;
// Nothing past this many bytes of the file is read.
constexpr std::uint64_t kLongestTaglineFile = 8u << 20;

// The longest tagline, taken when a load starts: two less than the wrap
// column.
std::size_t TaglineLimit(const ProgramOptions& options);

// The taglines of the file at `path` as a load takes them, in file order;
// nothing when it cannot be opened.
std::optional<std::vector<std::string>> ReadTaglineFile(const std::string& path, std::size_t limit);

struct TaglineChoice {
  std::shared_ptr<const std::vector<std::string>> taglines;  // in file order, never null
  std::uint16_t current = 0;  // below the count, or 0 when there is none
};

class TaglineList {
 public:
  // The file is kTaglineFileName in `directory` (empty: the current one).
  explicit TaglineList(const std::string& directory = std::string());
  ~TaglineList();  // waits for a running load
  TaglineList(const TaglineList&) = delete;
  TaglineList& operator=(const TaglineList&) = delete;

  // Starts a (re)load on a thread of its own, after a running one has ended.
  // Without a file the list is `defaultTagline` alone. "Start with last used
  // tagline" starts at lastTagNo, "Select taglines randomly" at random; an
  // index beyond the new list starts at 0. When no thread can be started the
  // list stays as it was.
  void StartTaglineLoad(std::string defaultTagline, const ProgramOptions& options);
  // Waits until no load is running.
  TaglineChoice WaitTaglines() const;
  // The tagline proposed next: `index` below the count, 0 at or past it.
  // False for an index past one after the end (the caller beeps). With "Start
  // with last used tagline", lastTagNo follows.
  bool SetCurrentTagline(std::size_t index, ProgramOptions& options);
  // A tagline at random, each of them as likely; lastTagNo as above.
  void PickRandomTagline(ProgramOptions& options);
  // Adds `text` (CP437) to the file as a line of its own; line ends in it
  // become blanks. False when the file cannot be written.
  bool AppendTagline(std::string_view text) const;

 private:
  void Load(const std::string& defaultTagline, std::size_t limit, bool random);
  void PickRandomLocked();

  std::string path_;
  ReadyEvent loaded_;
  mutable std::mutex mutex_;  // over taglines_, current_ and random_
  std::shared_ptr<const std::vector<std::string>> taglines_;
  std::uint16_t current_ = 0;
  std::mt19937 random_;
  std::thread loader_;
};

}  // namespace tavro
