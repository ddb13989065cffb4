#include "reader/compose/temporary_reply_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) {
    char old[4096];
    if (getcwd(old, sizeof old)) old_ = old;
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~CurrentDirectory() { EXPECT_EQ(chdir(old_.c_str()), 0); }

 private:
  std::string old_;
};

TEST(TemporaryReplyFile, GoesToTempThenTmpdirThenTheCurrentDirectory) {
  TempDir temp, tmpdir, current;
  CurrentDirectory inCurrent(current.Path());
  struct Case {
    std::optional<std::string> temp, tmpdir;
    std::string expected;
  } cases[] = {
      {temp.Path(), tmpdir.Path(), temp.File("tvrreply.000")},
      {temp.Path() + "/", tmpdir.Path(), temp.File("tvrreply.000")},
      {std::string(), tmpdir.Path(), tmpdir.File("tvrreply.000")},
      {std::nullopt, tmpdir.Path(), tmpdir.File("tvrreply.000")},
      {std::nullopt, std::string(), "tvrreply.000"},
      {std::nullopt, std::nullopt, "tvrreply.000"},
  };
  for (const Case& row : cases) {
    ScopedEnv tempVariable("TEMP", row.temp);
    ScopedEnv tmpdirVariable("TMPDIR", row.tmpdir);
    const TemporaryReplyFile file = CreateTemporaryReplyFile("text");
    ASSERT_EQ(file.result, TemporaryFileResult::Created) << row.expected;
    EXPECT_EQ(file.path, row.expected);
    EXPECT_EQ(ReadFileBytes(file.path), "text");
    EXPECT_EQ(unlink(file.path.c_str()), 0);
  }
}

TEST(TemporaryReplyFile, NeverWritesThroughWhatIsPlantedUnderTheNextName) {
  TempDir dir;
  ScopedEnv temp("TEMP", dir.Path());
  ASSERT_TRUE(dir.Write("tvrreply.000", "planted"));
  ASSERT_TRUE(dir.Write("target", "keep"));
  // A dangling link would create its target if it were followed.
  ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File("tvrreply.001").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("tvrreply.002").c_str()), 0);
  ASSERT_TRUE(dir.Write("TVRREPLY.003", "other case"));

  const TemporaryReplyFile file = CreateTemporaryReplyFile("reply");
  ASSERT_EQ(file.result, TemporaryFileResult::Created);
  EXPECT_EQ(file.path, dir.File("tvrreply.004"));
  EXPECT_EQ(ReadFileBytes(file.path), "reply");
  EXPECT_EQ(ReadFileBytes(dir.File("tvrreply.000")), "planted");
  EXPECT_EQ(ReadFileBytes(dir.File("target")), "keep");
  EXPECT_EQ(ReadFileBytes(dir.File("TVRREPLY.003")), "other case");
  struct stat info;
  EXPECT_NE(lstat(dir.File("victim").c_str(), &info), 0);
}

TEST(TemporaryReplyFile, OnlyTheOwnerMayReadIt) {
  TempDir dir;
  ScopedEnv temp("TEMP", dir.Path());
  const mode_t oldMask = umask(0);
  const TemporaryReplyFile file = CreateTemporaryReplyFile("private");
  umask(oldMask);
  ASSERT_EQ(file.result, TemporaryFileResult::Created);
  struct stat info;
  ASSERT_EQ(stat(file.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(TemporaryReplyFile, FailuresSayWhich) {
  TempDir dir;
  {
    ScopedEnv temp("TEMP", dir.File("missing"));
    const TemporaryReplyFile file = CreateTemporaryReplyFile("text");
    EXPECT_EQ(file.result, TemporaryFileResult::CannotCreate);
    EXPECT_EQ(file.error, ENOENT);
  }
  ScopedEnv temp("TEMP", dir.Path());
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "tvrreply.%03d", i);
    ASSERT_TRUE(dir.Write(name, ""));
  }
  EXPECT_EQ(CreateTemporaryReplyFile("text").result, TemporaryFileResult::NoFreeName);
}

TEST(TemporaryReplyFile, TheEditorSeesUtf8AndTheReplyGetsCp437Back) {
  TempDir dir;
  ScopedEnv temp("TEMP", dir.Path());
  const std::string boxes =
      "\xDA\xC4\xC4\xBF \xC9\xCD\xBB\n"
      "\xB3\x82\x84\xB3 \xBA\xE1\xBA\r\n"
      "\xC0\xC4\xC4\xD9 \xC8\xCD\xBC\n";
  const TemporaryReplyFile file = CreateTemporaryReplyFile(boxes);
  ASSERT_EQ(file.result, TemporaryFileResult::Created);
  EXPECT_EQ(ReadFileBytes(file.path),
            "┌──┐ ╔═╗\n"
            "│éä│ ║ß║\r\n"
            "└──┘ ╚═╝\n");
  const EditedText edited = ReadTemporaryReplyFile(file.path);
  ASSERT_TRUE(edited.read);
  EXPECT_EQ(edited.text, boxes);

  // What an editor may write: a byte-order mark, characters without a
  // CP437 form.
  ASSERT_TRUE(testsupport::WriteFileBytes(file.path,
                                          "\xEF\xBB\xBF"
                                          "5 € ┼\n"));
  EXPECT_EQ(ReadTemporaryReplyFile(file.path).text, "5 ? \xC5\n");
}

TEST(TemporaryReplyFile, ReadingRefusesLinksAndRunawayFiles) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("target", "text"));
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("tvrreply.000").c_str()), 0);
  EXPECT_FALSE(ReadTemporaryReplyFile(dir.File("tvrreply.000")).read);
  EXPECT_FALSE(ReadTemporaryReplyFile(dir.File("tvrreply.001")).read);

  ASSERT_TRUE(dir.Write("tvrreply.002", ""));
  ASSERT_EQ(truncate(dir.File("tvrreply.002").c_str(), kMaxEditedFile + 1), 0);
  const EditedText runaway = ReadTemporaryReplyFile(dir.File("tvrreply.002"));
  EXPECT_FALSE(runaway.read);
  EXPECT_EQ(runaway.error, EFBIG);
}

}  // namespace
}  // namespace tavro
