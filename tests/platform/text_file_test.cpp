/*
 * Each check writes a small file in binary mode, reads it back through TextFile one buffer at a
 * time and compares the resulting strings. The Lines helper carries that round trip for the first
 * two tests; the last opens a name that was never written.
 */
#include "reader/platform/text_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

std::vector<std::string> Lines(const std::string& contents, std::size_t size) {
  testsupport::TempDir dir;
  // The stream is a temporary, so it is flushed and closed before Open runs. Writing "t" and
  // opening "T" also requires the lookup to accept a name in another letter case.
  std::ofstream(dir.File("t"), std::ios::binary) << contents;
  TextFile file = TextFile::Open(dir.File("T"));
  EXPECT_TRUE(file);
  std::vector<std::string> lines;
  std::vector<char> buffer(size);
  while (file.ReadLine(buffer.data(), size)) lines.emplace_back(buffer.data());
  return lines;
}

TEST(TextFile, CarriageReturnBeforeLineFeedIsDropped) {
  struct Case {
    std::string contents;
    std::size_t size;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", 128, {"one\n", "two\n"}},
      {"one\ntwo", 128, {"one\n", "two"}},
      {"lone\rcr\r\n", 128, {"lone\rcr\n"}},
      {"end\r", 128, {"end\r"}},
      {"\r\n\r\n", 128, {"\n", "\n"}},
      {"", 128, {}},
      // fgets semantics: at most size - 1 characters; the rest is the next line.
      {"abcdefgh\r\n", 5, {"abcd", "efgh", "\n"}},
      {"abc\r\n", 4, {"abc", "\n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.contents, c.size), c.lines) << c.contents;
}

TEST(TextFile, LongFilesCrossBufferBoundaries) {
  std::string contents;
  std::vector<std::string> expected;
  // Line lengths vary, so the CR LF pairs fall at shifting offsets, yet even the longest line, 40
  // characters, fits the 128-byte buffer whole.
  for (int i = 0; i < 5000; ++i) {
    std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x');
    contents += line + "\r\n";
    expected.push_back(line + "\n");
  }
  EXPECT_EQ(Lines(contents, 128), expected);
}

TEST(TextFile, MissingFileIsNotOpen) {
  testsupport::TempDir dir;
  TextFile file = TextFile::Open(dir.File("none"));
  EXPECT_FALSE(file);
  char buffer[8];
  EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), nullptr);
}

}  // namespace
}  // namespace tavro
