/*
 * Builds small icon files byte by byte, writes them to a temporary directory and checks what
 * ReadIconFile makes of them for a given screen size; one test checks the file names icons are
 * looked up under instead. Header and ArrayRecord append their fields through Put16 and Put32, and
 * the mask and colour bits follow. Offsets inside a file count from its start, so a caller has to
 * work them out from the sizes of the pieces placed before them.
 */
#include "reader/browse/icon_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

// Low byte first: 0x1234 is written as 34 12. Bits above the sixteenth are dropped.
void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A file header, information header and colour table; bits go at bitsOffset.
std::string Header(const char* type, int width, int height, int bpp, std::uint32_t bitsOffset,
                   int hotX = 0, int hotY = 0,
                   const std::vector<std::uint32_t>& palette = {0x000000, 0xFFFFFF}) {
  std::string s = type;
  // 26 is the length of both headers: 14 bytes up to and including the bits offset, then 12 more.
  // The callers' offset sums use the same figure.
  Put32(s, 26);
  Put16(s, static_cast<std::uint32_t>(hotX));
  Put16(s, static_cast<std::uint32_t>(hotY));
  Put32(s, bitsOffset);
  Put32(s, 12);
  Put16(s, static_cast<std::uint32_t>(width));
  Put16(s, static_cast<std::uint32_t>(height));
  Put16(s, 1);
  Put16(s, static_cast<std::uint32_t>(bpp));
  // One bit per pixel gives 2 entries of 3 bytes, the 6 in the callers' sums; a 24-bit image has
  // no table. Entries missing from `palette` are filled with black.
  const std::size_t entries = bpp == 24 ? 0 : std::size_t{1} << bpp;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint32_t rgb = i < palette.size() ? palette[i] : 0;
    s += static_cast<char>(rgb & 0xFF);          // blue
    s += static_cast<char>((rgb >> 8) & 0xFF);   // green
    s += static_cast<char>((rgb >> 16) & 0xFF);  // red
  }
  return s;
}

// 14 bytes in all. `next` is the offset of the following record from the start of the file, and 0
// ends the chain.
std::string ArrayRecord(std::uint32_t next, int displayWidth, int displayHeight) {
  std::string s = "BA";
  Put32(s, 14);
  Put32(s, next);
  Put16(s, static_cast<std::uint32_t>(displayWidth));
  Put16(s, static_cast<std::uint32_t>(displayHeight));
  return s;
}

// A 2x2 monochrome icon: 1-bpp rows are 4 bytes. Rows bottom-up: AND mask
// (2 rows) then XOR mask (2 rows).
std::string MonochromeBits() {
  // The length is given with each literal because the rows contain zero bytes.
  std::string bits;
  // AND: bottom row 00, top row 10 (top-left transparent).
  bits += std::string("\x00\x00\x00\x00", 4);
  // The high bit is the leftmost pixel: 0x80 sets column 0, and 0x40 below sets column 1.
  bits += std::string("\x80\x00\x00\x00", 4);
  // XOR: bottom row 01 (bottom-right white), top row 00.
  bits += std::string("\x40\x00\x00\x00", 4);
  bits += std::string("\x00\x00\x00\x00", 4);
  return bits;
}

std::string Write(const testsupport::TempDir& dir, const std::string& name,
                  const std::string& data) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a test reads it. An existing file of that name is replaced.
  std::ofstream(dir.File(name), std::ios::binary) << data;
  return dir.File(name);
}

TEST(IconFile, NamesFollowTheIconDirectoryRules) {
  EXPECT_EQ(BbsIconFileName("MYBBS"), "TVRIcons/MYBBS.ico");
  // The number is padded to at least three digits, so 12 becomes 012 while 1234 keeps all four.
  EXPECT_EQ(ConferenceIconFileName("MYBBS", 12), "TVRIcons/MYBBS.012");
  EXPECT_EQ(ConferenceIconFileName("MYBBS", 1234), "TVRIcons/MYBBS.1234");
  EXPECT_EQ(ConferenceIconFileName("MYBBS", kPersonalSelector), "TVRIcons/MYBBS.PER");
  EXPECT_EQ(ConferenceIconFileName("MYBBS", kRepliesSelector), "TVRIcons/MYBBS.ANS");
  // Bookmarks has no letters of its own, unlike the two selectors above, and falls back to its
  // unsigned number.
  EXPECT_EQ(ConferenceIconFileName("MYBBS", kBookmarksSelector), "TVRIcons/MYBBS.65533");
}

TEST(IconFile, MonochromeIconDecodesMasks) {
  testsupport::TempDir dir;
  const std::uint32_t bitsOffset = 26 + 6;
  // The height is given as 4 for a 2-row icon, since it covers both masks.
  const std::string file =
      Write(dir, "m.ico", Header("IC", 2, 4, 1, bitsOffset, 1, 0) + MonochromeBits());
  const auto icon = ReadIconFile(file, 1024, 768);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 2);
  EXPECT_EQ(icon->height, 2);
  EXPECT_EQ(icon->hotSpotX, 1);
  EXPECT_EQ(icon->hotSpotY, 1);  // bottom row, counted from the top
  // AND 1 with XOR 0 is transparent, AND 0 with XOR 0 opaque black, and AND 0 with XOR 1 opaque
  // white.
  EXPECT_EQ(icon->pixels, (std::vector<std::uint32_t>{0x00000000, 0xFF000000,  // top row
                                                      0xFF000000, 0xFFFFFFFF}));
}

// A bitmap array of three colour icons: for 640x480 (red), 1024x768 (green)
// and device-independent (blue), each 1x1 with an opaque mask and a 24-bit image.
std::string ColourArray() {
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  const int displays[][2] = {{640, 480}, {1024, 768}, {0, 0}};
  // Record layout: BA(14) + mask header(26 + 6) + colour header(26) + mask bits(8) + colour
  // bits(4).
  const std::uint32_t recordSize = 14 + 32 + 26 + 8 + 4;
  std::string file;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t start = recordSize * static_cast<std::uint32_t>(i);
    // With records of 84 bytes the offsets are 84, 168 and then 0 for the last.
    const std::uint32_t next = i == 2 ? 0 : start + recordSize;
    // In the first record the masks start at 72 and the colour bits at 80, which ends the record
    // at 84.
    const std::uint32_t maskBits = start + 14 + 32 + 26;
    file += ArrayRecord(next, displays[i][0], displays[i][1]);
    file += Header("CI", 1, 2, 1, maskBits);
    file += Header("CI", 1, 1, 24, maskBits + 8);
    file += std::string(8, '\0');  // AND 0, XOR 0: the colour shows
    const std::uint32_t rgb = colours[i];
    file += static_cast<char>(rgb & 0xFF);
    file += static_cast<char>((rgb >> 8) & 0xFF);
    file += static_cast<char>((rgb >> 16) & 0xFF);
    // Pads the 3-byte row to the 4 bytes that a row must fill.
    file += '\0';
  }
  return file;
}

TEST(IconFile, BitmapArrayPicksTheScreenImageElseTheIndependentOne) {
  testsupport::TempDir dir;
  const std::string file = Write(dir, "a.ico", ColourArray());
  struct Case {
    int width, height;
    std::uint32_t pixel;
  } cases[] = {{1024, 768, 0xFF00FF00}, {640, 480, 0xFFFF0000}, {800, 600, 0xFF0000FF}};
  // 800x600 matches neither sized record and so gets the blue one, stored for 0x0.
  for (const auto& c : cases) {
    const auto icon = ReadIconFile(file, c.width, c.height);
    ASSERT_TRUE(icon) << c.width;
    ASSERT_EQ(icon->pixels.size(), 1u);
    EXPECT_EQ(icon->pixels[0], c.pixel) << c.width;
  }
}

TEST(IconFile, BadFilesGiveNoIcon) {
  testsupport::TempDir dir;
  const std::string array = ColourArray();
  std::string loop = array;
  // Offset 6 in a record is the low byte of `next`, after the 2-byte type and a 4-byte length.
  // Changing 168 to 84 leads the walk back to the same record, and it must end all the same.
  loop[84 + 6] = 84;  // the second record's next offset points at itself
  std::string noIndependent = array.substr(0, 2 * 84);
  // Clears `next` in the second record, so the chain ends properly and the failure comes from
  // having no image for 800x600, not from a bad offset.
  noIndependent[84 + 6] = noIndependent[84 + 7] = noIndependent[84 + 8] = noIndependent[84 + 9] = 0;
  std::string bitsOutside = Header("IC", 2, 4, 1, 60000) + MonochromeBits();
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"unknown type", "XX" + std::string(100, '\0')},
      {"colour icon outside an array", array.substr(14, 70)},
      {"truncated header", Header("IC", 2, 4, 1, 32).substr(0, 20)},
      {"bits outside the file", bitsOutside},
      {"array without a fitting image", noIndependent},
      {"array truncated", array.substr(0, 100)},
      {"array whose walk loops", loop},
      {"too large", std::string(64 * 1024, 'I')},
  };
  // The cases share one file name, each overwriting the last; the case name in the message tells
  // which one failed.
  for (const auto& c : cases) {
    EXPECT_FALSE(ReadIconFile(Write(dir, "bad.ico", c.data), 800, 600)) << c.name;
  }
  EXPECT_FALSE(ReadIconFile(dir.File("missing.ico"), 800, 600));
}

}  // namespace
}  // namespace tavro
