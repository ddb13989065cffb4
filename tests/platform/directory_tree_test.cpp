#include "reader/platform/directory_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// A tree that an unarchiver might leave: files, a sparse one, nested
// directories, one that nobody may enter, and links out of the tree.
class DirectoryTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = dir_.MakeDirectory("tree");
    outside_ = dir_.MakeDirectory("outside");
    ASSERT_TRUE(dir_.Write("outside/big", std::string(100000, 'x')));
    ASSERT_TRUE(dir_.Write("tree/a", "12345"));
    ASSERT_NE(dir_.MakeDirectory("tree/sub"), "");
    ASSERT_NE(dir_.MakeDirectory("tree/sub/deeper"), "");
    ASSERT_TRUE(dir_.Write("tree/sub/deeper/b", "678"));
    ASSERT_EQ(truncate(dir_.File("tree/sub/deeper/b").c_str(), 1 << 30), 0);  // sparse
    ASSERT_NE(dir_.MakeDirectory("tree/locked"), "");
    ASSERT_TRUE(dir_.Write("tree/locked/c", "9"));
    ASSERT_EQ(chmod(dir_.File("tree/locked").c_str(), 0), 0);
    ASSERT_EQ(symlink(outside_.c_str(), dir_.File("tree/sub/out").c_str()), 0);
    ASSERT_EQ(symlink((outside_ + "/big").c_str(), dir_.File("tree/big").c_str()), 0);
  }
  void TearDown() override { chmod(dir_.File("tree/locked").c_str(), 0755); }

  TempDir dir_;
  std::string tree_, outside_;
};

TEST_F(DirectoryTree, MeasuresWhatIsBelowWithoutFollowingLinks) {
  // a, sub, deeper, b, locked, c (root may enter), out, big: links count
  // as entries, not as what they point to.
  const bool root = geteuid() == 0;
  const TreeUsage all = MeasureTree(tree_, 1000, ~std::uint64_t{0});
  EXPECT_EQ(all.bytes, 5u + (1u << 30) + (root ? 1u : 0u));
  EXPECT_EQ(all.entries, root ? 8u : 7u);
  // The walk ends at the first entry past a limit, which its caller sees.
  EXPECT_EQ(MeasureTree(tree_, 2, ~std::uint64_t{0}).entries, 3u);
  EXPECT_GT(MeasureTree(tree_, 1000, 100).bytes, 100u);
  EXPECT_EQ(MeasureTree(dir_.File("tree/big"), 1000, 1000).entries, 0u);  // a link is no tree
  EXPECT_EQ(MeasureTree(dir_.File("missing"), 1000, 1000).entries, 0u);
}

TEST_F(DirectoryTree, RemovesEverythingBelowAndNothingElse) {
  // Deeper than a path may be long (PATH_MAX, 4096 bytes).
  std::string deep = tree_ + "/sub";
  int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 2100 && fd >= 0; ++level) {
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0);
  ASSERT_EQ(close(fd), 0);

  EXPECT_TRUE(RemoveTree(tree_));
  EXPECT_NE(access(tree_.c_str(), F_OK), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(outside_ + "/big"), std::string(100000, 'x'));
  EXPECT_TRUE(RemoveTree(dir_.File("missing")));
  // A link named as the tree is not followed into its target.
  ASSERT_EQ(symlink(outside_.c_str(), tree_.c_str()), 0);
  EXPECT_FALSE(RemoveTree(tree_));
  EXPECT_EQ(access((outside_ + "/big").c_str(), F_OK), 0);
}

TEST_F(DirectoryTree, RestrictsWhatIsBelowToTheOwnerAndLeavesLinksAlone) {
  ASSERT_EQ(chmod(dir_.File("tree/a").c_str(), 04755), 0);
  ASSERT_EQ(chmod(dir_.File("tree/sub").c_str(), 0777), 0);
  ASSERT_EQ(chmod(tree_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir_.File("outside/big").c_str(), 0644), 0);
  RestrictTreeToOwner(tree_);
  const std::pair<const char*, int> expected[] = {
      {"tree/a", 0600},
      {"tree/sub", 0700},
      {"tree/sub/deeper", 0700},
      {"tree/sub/deeper/b", 0600},
      {"tree/locked", 0700},
      {"tree/locked/c", 0600},
      {"tree", 0755},         // the directory itself is the caller's
      {"outside/big", 0644},  // reached only through a link
  };
  for (const auto& [path, mode] : expected) {
    EXPECT_EQ(testsupport::ModeOf(dir_.File(path)), mode) << path;
  }
}

TEST(FreeSpace, OfTheFileSystemHoldingAPath) {
  TempDir dir;
  const auto free = FreeSpace(dir.Path());
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  EXPECT_FALSE(FreeSpace(dir.File("missing/below")));
}

}  // namespace
}  // namespace tavro
