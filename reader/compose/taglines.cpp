#include "reader/compose/taglines.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "reader/files/control_file.h"
#include "reader/platform/cp437.h"
#include "reader/platform/file_system.h"
#include "reader/platform/text_file.h"

namespace tavro {
namespace {

// A tagline is one line of the reply and a zero-terminated text: it ends at
// a zero byte, and line ends in it (from a swiped text, or from a malformed
// file that decodes to them) become blanks.
std::string OneLine(std::string_view text) {
  std::string line(text.substr(0, text.find('\0')));
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// One line of the file as taglines: nothing for an empty line; else pieces
// of kTaglinePiece characters, each cut to `limit`.
void AddLine(const std::string& raw, std::size_t limit, std::vector<std::string>& taglines) {
  if (raw.empty()) return;
  const std::string line = OneLine(Utf8ToCp437(raw));
  for (std::size_t at = 0; at < line.size() && taglines.size() < kMaxTaglines;
       at += kTaglinePiece) {
    taglines.push_back(line.substr(at, std::min(kTaglinePiece, limit)));
  }
}

// Seeds for the lists' generators from one device per process: opening a
// device per list costs more than loading a short file.
std::mt19937::result_type RandomSeed() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard<std::mutex> lock(mutex);
  return device();
}

bool EndsInCarriageReturn(const std::string& path) {
  const File file = File::Open(path, OpenMode::Read);
  const auto size = file ? file.Size() : std::nullopt;
  char last = 0;
  return size && *size > 0 && file.ReadAt(*size - 1, &last, 1) == 1 && last == '\r';
}

}  // namespace

std::optional<std::vector<std::string>> ReadTaglineFile(const std::string& path,
                                                        std::size_t limit) {
  TextFile file = TextFile::Open(path);
  if (!file) return std::nullopt;
  std::vector<std::string> taglines;
  std::string line;
  std::uint64_t read = 0;
  for (int c;
       taglines.size() < kMaxTaglines && read < kLongestTaglineFile && (c = file.ReadChar()) >= 0;
       ++read) {
    if (c == '\n') {
      AddLine(line, limit, taglines);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  AddLine(line, limit, taglines);
  return taglines;
}

std::size_t TaglineLimit(const ProgramOptions& options) {
  const std::size_t wrap = options.preferences.wrapColumn;
  return wrap > 2 ? wrap - 2 : 0;
}

TaglineList::TaglineList(const std::string& directory)
    : path_(directory.empty() ? kTaglineFileName : JoinPath(directory, kTaglineFileName)),
      taglines_(std::make_shared<const std::vector<std::string>>()),
      random_(RandomSeed()) {
  loaded_.Post();  // nothing is loading yet
}

TaglineList::~TaglineList() {
  if (loader_.joinable()) loader_.join();
}

void TaglineList::StartTaglineLoad(std::string defaultTagline, const ProgramOptions& options) {
  if (loader_.joinable()) loader_.join();
  const std::size_t limit = TaglineLimit(options);
  const bool random = options.prefs2.taglineRandom;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_.Reset();
    if (options.prefs2.taglineStartLastUsed) {
      current_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(options.lastTagNo, 0xFFFF));
    }
  }
  try {
    loader_ = std::thread([this, defaultTagline = std::move(defaultTagline), limit, random] {
      Load(defaultTagline, limit, random);
    });
  } catch (const std::system_error&) {
    loaded_.Post();
  } catch (const std::bad_alloc&) {
    loaded_.Post();
  }
}

void TaglineList::Load(const std::string& defaultTagline, std::size_t limit, bool random) {
  std::shared_ptr<const std::vector<std::string>> taglines;
  try {
    taglines = std::make_shared<const std::vector<std::string>>(
        ReadTaglineFile(path_, limit).value_or(std::vector<std::string>{defaultTagline}));
  } catch (const std::bad_alloc&) {
    // Without memory the list stays as it was.
  }
  if (taglines) {
    std::lock_guard<std::mutex> lock(mutex_);
    taglines_ = std::move(taglines);
    if (current_ >= taglines_->size()) current_ = 0;
    if (random) PickRandomLocked();
  }
  loaded_.Post();
}

TaglineChoice TaglineList::WaitTaglines() const {
  loaded_.Wait();
  std::lock_guard<std::mutex> lock(mutex_);
  return TaglineChoice{taglines_, current_};
}

bool TaglineList::SetCurrentTagline(std::size_t index, ProgramOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t count = taglines_->size();
  current_ = index < count ? static_cast<std::uint16_t>(index) : 0;
  if (options.prefs2.taglineStartLastUsed) options.lastTagNo = current_;
  return index <= count;
}

void TaglineList::PickRandomTagline(ProgramOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  PickRandomLocked();
  if (options.prefs2.taglineStartLastUsed) options.lastTagNo = current_;
}

void TaglineList::PickRandomLocked() {
  const std::size_t count = taglines_->size();
  current_ = count == 0 ? 0
                        : static_cast<std::uint16_t>(
                              std::uniform_int_distribution<std::size_t>(0, count - 1)(random_));
}

bool TaglineList::AppendTagline(std::string_view text) const {
  // A carriage return that ends the file belongs to its line: the line end
  // written after it must not join it into a line end of its own.
  const std::string bytes =
      (EndsInCarriageReturn(path_) ? "\r\n" : "\n") + Cp437ToUtf8(OneLine(text));
  File file = File::Open(path_, OpenMode::Append);
  return file && file.Write(bytes.data(), bytes.size());
}

}  // namespace tavro
