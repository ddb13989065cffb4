// The tag side file from fuzzed bytes, for two files of its directory: a
// value written for one of them reads back as written and a removed one is
// gone, while what the other file carries reads as before each change and
// every line that is no entry stays in the file.
//
// Input: flags (which files; bit 2: the second tag name is the first), the
// tag name, the value, the second tag name (parts), then the side file.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/platform/extended_attributes.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

constexpr const char* kFiles[] = {"REPLY.MSG", "notes.txt", "x"};

struct Reading {
  int result = 0;
  std::optional<std::string> value;
  bool operator==(const Reading& other) const {
    return result == other.result && value == other.value;
  }
};

Reading Read(const std::string& path, const std::string& name) {
  Reading reading;
  reading.result = ReadAttribute(path, name, TagStore::SideFile, reading.value);
  FUZZ_CHECK(reading.result == 0 || !reading.value);
  FUZZ_CHECK(!reading.value ||
             (!reading.value->empty() && reading.value->size() <= kMaxAttributeValue));
  return reading;
}

std::vector<std::string> Lines(const std::string& contents) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < contents.size();) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    lines.push_back(contents.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines of the side file that are neither entries, comments nor blank:
// the ones no rewrite may drop. An entry has three tab-separated fields.
std::vector<std::string> ForeignLines(const std::string& contents) {
  std::vector<std::string> foreign;
  for (const std::string& line : Lines(contents)) {
    if (!line.empty() && line[0] != '#' && std::count(line.begin(), line.end(), '\t') != 2) {
      foreign.push_back(line);
    }
  }
  return foreign;
}

bool HoldsLines(const std::string& contents, const std::vector<std::string>& lines) {
  const std::vector<std::string> held = Lines(contents);
  for (const std::string& line : lines) {
    if (std::find(held.begin(), held.end(), line) == held.end()) return false;
  }
  return true;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  using testsupport::ReadFileBytes;
  const std::string directory = fuzz::FreshDirectory("tags");
  fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::string name = input.Part();
  const std::string value = input.Part();
  const std::string otherName = flags & 4 ? name : input.Part();
  const std::string side = input.Rest();
  for (const char* file : kFiles) {
    FUZZ_CHECK(testsupport::WriteFileBytes(JoinPath(directory, file), "x"));
  }
  const std::string sidePath = JoinPath(directory, kTagSideFile);
  FUZZ_CHECK(testsupport::WriteFileBytes(sidePath, side));
  const std::string target = JoinPath(directory, kFiles[flags % 3]);
  const std::string other = JoinPath(directory, kFiles[(flags >> 3) % 3]);
  const bool samePair = target == other && name == otherName;
  const std::vector<std::string> foreign = ForeignLines(side);

  const Reading before = Read(target, name);
  const Reading otherBefore = Read(other, otherName);

  const int written = WriteAttribute(target, name, value, TagStore::SideFile);
  if (name.empty() || value.empty()) {
    FUZZ_CHECK(written == EINVAL);
  } else if (value.size() > kMaxAttributeValue) {
    FUZZ_CHECK(written == E2BIG);
  } else {
    FUZZ_CHECK(written == 0);
    const Reading after = Read(target, name);
    FUZZ_CHECK(after.result == 0 && after.value == value);
    FUZZ_CHECK(HoldsLines(ReadFileBytes(sidePath), foreign));
  }
  if (written != 0) {
    FUZZ_CHECK(Read(target, name) == before);
    FUZZ_CHECK(ReadFileBytes(sidePath) == side);
  }
  if (!samePair) FUZZ_CHECK(Read(other, otherName) == otherBefore);

  const int removed = RemoveAttribute(target, name, TagStore::SideFile);
  FUZZ_CHECK(removed == (name.empty() ? EINVAL : 0));
  if (removed == 0) {
    const Reading gone = Read(target, name);
    FUZZ_CHECK(gone.result == 0 && !gone.value);
    FUZZ_CHECK(HoldsLines(ReadFileBytes(sidePath), foreign));
  }
  if (!samePair) FUZZ_CHECK(Read(other, otherName) == otherBefore);
  return 0;
}
