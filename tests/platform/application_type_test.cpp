#include "reader/platform/application_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

std::string FindLibrary(const char* name) {
  for (const char* directory :
       {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib/aarch64-linux-gnu",
        "/usr/lib/aarch64-linux-gnu", "/lib64", "/usr/lib64", "/lib", "/usr/lib"}) {
    const std::string path = std::string(directory) + "/" + name;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return std::string();
}

void Put(std::string& bytes, std::size_t offset, std::uint32_t value, unsigned width, bool big) {
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = 8 * (big ? width - 1 - i : i);
    bytes[offset + i] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// A 32-bit executable: one loaded segment holding everything, an
// interpreter, and a dynamic section that needs `library`; its names start
// `padding` bytes after the program headers.
std::string Elf32Program(const std::string& library, bool big, std::size_t padding = 0) {
  const std::string strings = std::string("\0", 1) + library + '\0' + "/lib/ld-linux.so.2" + '\0';
  const std::size_t stringsAt = 52 + 3 * 32 + padding;
  const std::size_t dynamicAt = (stringsAt + strings.size() + 3) & ~std::size_t{3};
  const std::uint32_t base = 0x8048000;
  std::string bytes(dynamicAt + 4 * 8, '\0');
  bytes.replace(0, 4,
                "\x7f"
                "ELF");
  bytes[4] = 1;  // 32-bit
  bytes[5] = big ? 2 : 1;
  bytes[6] = 1;
  Put(bytes, 16, 2, 2, big);  // executable
  Put(bytes, 18, 3, 2, big);
  Put(bytes, 28, 52, 4, big);  // program headers
  Put(bytes, 40, 52, 2, big);
  Put(bytes, 42, 32, 2, big);
  Put(bytes, 44, 3, 2, big);
  struct {
    std::uint32_t type, offset, size;
  } segments[] = {{1, 0, static_cast<std::uint32_t>(bytes.size())},
                  {3, static_cast<std::uint32_t>(stringsAt + 2 + library.size()), 19},
                  {2, static_cast<std::uint32_t>(dynamicAt), 32}};
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = 52 + 32 * i;
    Put(bytes, at, segments[i].type, 4, big);
    Put(bytes, at + 4, segments[i].offset, 4, big);
    Put(bytes, at + 8, base + segments[i].offset, 4, big);
    Put(bytes, at + 16, segments[i].size, 4, big);
  }
  const std::uint32_t dynamic[] = {1,  1,
                                   5,  base + static_cast<std::uint32_t>(stringsAt),
                                   10, static_cast<std::uint32_t>(strings.size()),
                                   0,  0};
  for (int i = 0; i < 8; ++i) Put(bytes, dynamicAt + 4 * i, dynamic[i], 4, big);
  bytes.replace(stringsAt, strings.size(), strings);
  return bytes;
}

TEST(ApplicationType, RealFilesOfEachKind) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("script", "#!/bin/sh\necho hello\n"));
  ASSERT_TRUE(dir.Write("dos.exe", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(56, '\0')));
  ASSERT_TRUE(dir.Write("notes.txt", "just text\n"));
  ASSERT_TRUE(dir.Write("empty", ""));
  ASSERT_TRUE(dir.Write("truncated", ReadFileBytes("/bin/ls").substr(0, 40)));
  ASSERT_EQ(symlink("/bin/ls", dir.File("ls-link").c_str()), 0);
  const std::string libz = FindLibrary("libz.so.1");
  const std::string libc = FindLibrary("libc.so.6");
  ASSERT_FALSE(libz.empty());
  ASSERT_FALSE(libc.empty());

  struct Case {
    std::string path;
    std::optional<std::uint16_t> type;
  } cases[] = {
      {"/bin/ls", kAppTypeWindowCompatible},
      {dir.File("ls-link"), kAppTypeWindowCompatible},
      {dir.File("script"), kAppTypeWindowCompatible},
      {libz, kAppTypeLibrary},
      // The C library has an interpreter: it runs, printing its version.
      {libc, kAppTypeWindowCompatible},
      {TAVRO_QT_GUI_PROGRAM, kAppTypeWindowApi},
      {dir.File("dos.exe"), kAppTypeDos},
      {dir.File("missing"), std::nullopt},
      {dir.Path(), std::nullopt},
      {dir.File("notes.txt"), std::nullopt},
      {dir.File("empty"), std::nullopt},
      {dir.File("truncated"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(QueryApplicationType(c.path), c.type) << c.path;
}

TEST(ApplicationType, ThirtyTwoBitProgramsOfEitherByteOrder) {
  TempDir dir;
  struct Case {
    const char* library;
    bool big;
    std::uint16_t type;
  } cases[] = {
      {"libX11.so.6", false, kAppTypeWindowApi},
      {"libxcb.so.1", true, kAppTypeWindowApi},
      {"libgtk-3.so.0", false, kAppTypeWindowApi},
      {"libQt5Widgets.so.5", true, kAppTypeWindowApi},
      {"libwayland-client.so.0", false, kAppTypeWindowApi},
      {"libc.so.6", false, kAppTypeWindowCompatible},
      {"libQt6Core.so.6", true, kAppTypeWindowCompatible},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(dir.Write("program", Elf32Program(c.library, c.big)));
    EXPECT_EQ(QueryApplicationType(dir.File("program")), c.type) << c.library << " " << c.big;
  }
  // The headers are read a 4 KB block at a time: names and fields in the
  // next block, or across the boundary, read as well.
  for (const std::size_t stringsAt : {4090u, 4097u, 8189u}) {
    ASSERT_TRUE(dir.Write("program", Elf32Program("libX11.so.6", stringsAt % 2 == 0, stringsAt - 148)));
    EXPECT_EQ(QueryApplicationType(dir.File("program")), kAppTypeWindowApi) << stringsAt;
  }
  // A needed name pointing past the string table is ignored, not read.
  std::string bad = Elf32Program("libX11.so.6", false);
  Put(bad, bad.size() - 32 + 4, 100000, 4, false);
  ASSERT_TRUE(dir.Write("bad", bad));
  EXPECT_EQ(QueryApplicationType(dir.File("bad")), kAppTypeWindowCompatible);
}

}  // namespace
}  // namespace tavro
