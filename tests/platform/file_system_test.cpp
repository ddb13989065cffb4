#include "reader/platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

void Touch(const std::string& path, const std::string& contents = "x") {
  std::ofstream(path, std::ios::binary) << contents;
}

TEST(FileSystem, WildcardsFollowDosRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"DEMO1.QWK", "*.q*", true},
      {"demo1.qwk", "*.Q*", true},
      {"demo1.rep", "*.q*", false},
      {"001.NDX", "*.ndx", true},
      {"PERSONAL.NDX", "*.ndx", true},
      {"ndx", "*.ndx", false},
      {"README", "*.", true},
      {"README.TXT", "*.", false},
      {"anything.at.all", "*", true},
      {"noext", "*.*", true},
      {"a.b", "?.?", true},
      {"ab.b", "?.?", false},
      // "*" spans dots, as on long-name file systems.
      {"Control.Dat", "CONTROL.DAT", true},
      {"x.qwk.bak", "*.q*", true},
      {"x.qwk.q", "*.q*", true},
      {"", "*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

TEST(FileSystem, ExistingNamesResolveIgnoringCase) {
  testsupport::TempDir dir;
  Touch(dir.File("CONTROL.DAT"));
  EXPECT_EQ(ResolveName(dir.File("Control.Dat")), dir.File("CONTROL.DAT"));
  EXPECT_TRUE(FileExists(dir.File("control.dat")));
  EXPECT_EQ(FileSize(dir.File("control.DAT")), 1u);
  // A new file keeps the spelling it was given.
  EXPECT_EQ(ResolveName(dir.File("Replies.NDX")), dir.File("Replies.NDX"));
  // An exact match wins over a case-folded one.
  Touch(dir.File("Control.Dat"));
  EXPECT_EQ(ResolveName(dir.File("Control.Dat")), dir.File("Control.Dat"));
  EXPECT_TRUE(DeleteFile(dir.File("control.dat")) || DeleteFile(dir.File("CONTROL.DAT")));
}

TEST(FileSystem, FindNamesAnswersEachNameAsResolveNameDoes) {
  testsupport::TempDir dir;
  ASSERT_TRUE(CreateDirectory(dir.File("Sub")));
  Touch(dir.File("REPLIES.NDX"));
  Touch(dir.File("Exact.msg"));
  Touch(dir.File("Sub/INNER.TXT"));
  const std::vector<std::string> paths = {
      dir.File("Replies.ndx"),   // another case
      dir.File("Exact.msg"),     // as spelt
      dir.File("missing.old"),   // none
      dir.File("sub/inner.txt"), // a directory of another case: not looked through
      dir.File("SUB"),           // the directory itself
      dir.File("replies.NDX"),   // the same entry asked for twice
      "",
  };
  const std::vector<std::optional<std::string>> found = FindNames(paths);
  const std::vector<std::optional<std::string>> expected = {
      dir.File("REPLIES.NDX"), dir.File("Exact.msg"),   std::nullopt, std::nullopt,
      dir.File("Sub"),         dir.File("REPLIES.NDX"), std::nullopt,
  };
  EXPECT_EQ(found, expected);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(ResolveName(paths[i]), found[i].value_or(paths[i])) << paths[i];
  }
}

TEST(FileSystem, FindEntriesSortsAndSkipsLinks) {
  testsupport::TempDir dir;
  Touch(dir.File("b.QWK"));
  Touch(dir.File("A.qwk"));
  Touch(dir.File("c.txt"));
  ASSERT_TRUE(CreateDirectory(dir.File("SUB.QWK")));
  ASSERT_EQ(symlink("/etc/passwd", dir.File("link.qwk").c_str()), 0);
  EXPECT_EQ(FindEntries(dir.Path(), "*.q*", FindKind::Files),
            (std::vector<std::string>{"A.qwk", "b.QWK"}));
  EXPECT_EQ(FindEntries(dir.Path(), "*", FindKind::Directories),
            (std::vector<std::string>{"SUB.QWK"}));
}

TEST(FileSystem, OpensRefuseLinksAndDirectories) {
  testsupport::TempDir dir;
  Touch(dir.File("target"), "secret");
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("link").c_str()), 0);
  ASSERT_TRUE(CreateDirectory(dir.File("folder")));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(File::Open(dir.File("fifo"), OpenMode::Read).IsOpen());  // must not block
  for (const auto mode : {OpenMode::Read, OpenMode::Update, OpenMode::Append, OpenMode::Create}) {
    EXPECT_FALSE(File::Open(dir.File("link"), mode).IsOpen());
    EXPECT_FALSE(File::Open(dir.File("folder"), mode).IsOpen());
  }
  EXPECT_EQ(ReadWholeFile(dir.File("target"), 100), "secret");
  EXPECT_FALSE(ReadWholeFile(dir.File("target"), 3).has_value());
}

TEST(FileSystem, FileReadsAndWritesAtOffsets) {
  testsupport::TempDir dir;
  File file = File::Open(dir.File("data"), OpenMode::Append);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file.Write("hello world", 11));
  file = File::Open(dir.File("data"), OpenMode::Update);
  ASSERT_TRUE(file.WriteAt(6, "WORLD", 5));
  char buffer[32] = {};
  EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "hello WORLD");
  EXPECT_EQ(file.ReadAt(100, buffer, 4), 0);
  ASSERT_TRUE(file.Truncate(5));
  EXPECT_EQ(file.Size(), 5u);
}

// Where a file system keeps holes, the scan skips them; it never skips
// data, and the descriptor writes on where it was.
TEST(FileSystem, DataFromPassesHolesOnly) {
  testsupport::TempDir dir;
  File file = File::Open(dir.File("sparse"), OpenMode::Create);
  ASSERT_TRUE(file);
  constexpr std::uint64_t kData = 4 << 20;
  ASSERT_TRUE(file.WriteAt(kData, "data", 4));
  ASSERT_TRUE(file.Write("ab", 2));
  EXPECT_EQ(file.DataFrom(0), 0u);
  constexpr std::uint64_t kInHole = 1 << 16;
  const std::uint64_t found = file.DataFrom(kInHole);
  EXPECT_TRUE(found == kInHole || found == kData) << found;  // without holes kept: where asked
  EXPECT_EQ(file.DataFrom(kData + 1), kData + 1);
  EXPECT_EQ(file.DataFrom(kData + 4), kData + 4);  // only a hole follows: the end
  ASSERT_TRUE(file.Write("cd", 2));
  file.Close();
  EXPECT_EQ(ReadWholeFile(dir.File("sparse"), 8 << 20).value_or("").substr(0, 4), "abcd");
}

TEST(FileSystem, ReplaceFileContentsSwapsWholeFiles) {
  testsupport::TempDir dir;
  Touch(dir.File("Bookmark.NDX"), "old");
  ASSERT_TRUE(ReplaceFileContents(dir.File("BOOKMARK.ndx"), "new contents"));
  EXPECT_EQ(ReadWholeFile(dir.File("Bookmark.NDX"), 100), "new contents");
  EXPECT_EQ(FindEntries(dir.Path(), "*", FindKind::Files),
            (std::vector<std::string>{"Bookmark.NDX"}));
  EXPECT_FALSE(ReplaceFileContents(dir.File("missing/dir/file"), "x"));
}

TEST(FileSystem, MoveFileResolvesNamesIgnoringCase) {
  struct Case {
    std::vector<std::string> before;
    const char* from;
    const char* to;
    std::vector<std::string> after;  // the names left, sorted; "moved" holds the moved bytes
  } cases[] = {
      {{"demo.rep"}, "DEMO.REP", "new.rep", {"new.rep"}},
      // A target that exists in another case is replaced under its own spelling.
      {{"a.msg", "Target.MSG"}, "a.msg", "TARGET.msg", {"Target.MSG"}},
      // Another case of the file's own name renames it.
      {{"demo.rep"}, "demo.rep", "DEMO.REP", {"DEMO.REP"}},
      {{"LongBbs.MSG"}, "LONGBBS.msg", "LONGBBS.MSG", {"LONGBBS.MSG"}},
      // The same spelling is left as it is.
      {{"same.rep"}, "same.rep", "same.rep", {"same.rep"}},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    for (const auto& name : c.before) Touch(dir.File(name), name == c.before[0] ? "moved" : "old");
    EXPECT_TRUE(MoveFile(dir.File(c.from), dir.File(c.to))) << c.from << " -> " << c.to;
    EXPECT_EQ(FindEntries(dir.Path(), "*", FindKind::Files), c.after) << c.from << " -> " << c.to;
    EXPECT_EQ(ReadWholeFile(dir.File(c.after[0]), 100), "moved") << c.from << " -> " << c.to;
  }
  testsupport::TempDir dir;
  EXPECT_FALSE(MoveFile(dir.File("missing"), dir.File("MISSING")));
}

TEST(FileSystem, RemoveSymbolicLinksReachesSubdirectories) {
  testsupport::TempDir dir;
  ASSERT_TRUE(CreateDirectory(dir.File("sub")));
  Touch(dir.File("keep"));
  ASSERT_EQ(symlink("/", dir.File("root").c_str()), 0);
  ASSERT_EQ(symlink("../keep", dir.File("sub/up").c_str()), 0);
  RemoveSymbolicLinks(dir.Path());
  struct stat info;
  EXPECT_NE(lstat(dir.File("root").c_str(), &info), 0);
  EXPECT_NE(lstat(dir.File("sub/up").c_str(), &info), 0);
  EXPECT_TRUE(FileExists(dir.File("keep")));
}

TEST(FileSystem, DirectoriesAreCreatedAndRemoved) {
  testsupport::TempDir dir;
  EXPECT_TRUE(CreateDirectory(dir.File("BBS")));
  EXPECT_TRUE(CreateDirectory(dir.File("BBS")));  // already there
  EXPECT_TRUE(DirectoryExists(dir.File("bbs")));
  Touch(dir.File("file"));
  EXPECT_FALSE(CreateDirectory(dir.File("file")));
  EXPECT_FALSE(DeleteFile(dir.File("BBS")));
  EXPECT_TRUE(RemoveDirectory(dir.File("bbs")));
  EXPECT_FALSE(DirectoryExists(dir.File("BBS")));
}

TEST(FileSystem, WhatTheReaderCreatesIsTheUsersAloneWhateverTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
    testsupport::TempDir dir;
    testsupport::ScopedUmask scoped(mask);
    ASSERT_TRUE(CreateDirectory(dir.File("BBS")));
    for (const OpenMode mode : {OpenMode::Create, OpenMode::Append, OpenMode::CreateNew}) {
      const std::string path = dir.File("BBS/file" + std::to_string(static_cast<int>(mode)));
      ASSERT_TRUE(File::Open(path, mode)) << path;
      EXPECT_EQ(testsupport::ModeOf(path), 0600) << path << " umask " << mask;
    }
    ASSERT_TRUE(ReplaceFileContents(dir.File("BBS/replaced"), "new"));
    EXPECT_EQ(testsupport::ModeOf(dir.File("BBS/replaced")), 0600);
    EXPECT_EQ(testsupport::ModeOf(dir.File("BBS")), 0700);
    // What exists keeps its mode: only what the reader makes is restricted.
    Touch(dir.File("mine"));
    ASSERT_EQ(chmod(dir.File("mine").c_str(), 0644), 0);
    ASSERT_TRUE(File::Open(dir.File("mine"), OpenMode::Create));
    EXPECT_EQ(testsupport::ModeOf(dir.File("mine")), 0644);
    ASSERT_EQ(chmod(dir.File("BBS").c_str(), 0755), 0);
    EXPECT_TRUE(CreateDirectory(dir.File("BBS")));
    EXPECT_EQ(testsupport::ModeOf(dir.File("BBS")), 0755);
  }
}

}  // namespace
}  // namespace tavro
