#include "reader/compose/taglines.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr const char* kDefault = "This is not a real tagline.";

class Taglines {
  TempDir dir_;  // first: the list is made in it

 public:
  explicit Taglines(const std::string* file = nullptr) : list(dir_.Path()) {
    if (file) {
      EXPECT_TRUE(dir_.Write(kTaglineFileName, *file));
    }
  }
  std::vector<std::string> Load() {
    list.StartTaglineLoad(kDefault, options);
    return *list.WaitTaglines().taglines;
  }
  std::string FileBytes() const { return ReadFileBytes(dir_.File(kTaglineFileName)); }

  ProgramOptions options;
  TaglineList list;
};

TEST(TaglineLoadTest, Table) {
  struct Case {
    const char* name;
    std::string file;
    int wrapColumn;
    std::vector<std::string> expected;
  };
  const std::string seventy(70, 'x');
  const std::vector<Case> cases = {
      {"three taglines, empty line between", "One\nTwo\n\nThree\n", 78, {"One", "Two", "Three"}},
      {"last line without line end", "One\nTwo", 78, {"One", "Two"}},
      {"line of blanks is a tagline", "   \n", 78, {"   "}},
      {"carriage return before line end dropped", "One\r\nTwo\r\n", 78, {"One", "Two"}},
      {"cut to wrap column - 2", seventy + "\n", 60, {std::string(58, 'x')}},
      {"a long line gives pieces of 127",
       std::string(127, 'a') + std::string(73, 'b') + "\n",
       79,
       {std::string(77, 'a'), std::string(73, 'b')}},
      {"pieces count characters, not bytes",
       std::string(126, 'a') + "\xC3\xBC"
                               "b\n",
       79,
       {std::string(77, 'a'), "b"}},
      {"UTF-8 as CP437, unknown characters as ?",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x98\x83!\n",
       78,
       {"Gr\x81\xE1"
        "e ?!"}},
      {"zero byte ends the tagline", std::string("ab\0cd\nef\n", 9), 78, {"ab", "ef"}},
      {"empty file", "", 78, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Taglines t(&c.file);
    t.options.preferences.wrapColumn = static_cast<std::uint16_t>(c.wrapColumn);
    EXPECT_EQ(t.Load(), c.expected);
    EXPECT_EQ(t.list.WaitTaglines().current, 0);
  }
}

TEST(TaglineLoadTest, WithoutFileTheDefaultTagline) {
  Taglines t;
  EXPECT_EQ(t.Load(), std::vector<std::string>{kDefault});
}

TEST(TaglineLoadTest, WaitingBeforeAnyLoadReturnsAnEmptyList) {
  Taglines t;
  const TaglineChoice choice = t.list.WaitTaglines();
  ASSERT_TRUE(choice.taglines);
  EXPECT_TRUE(choice.taglines->empty());
}

TEST(TaglineLoadTest, HugeAndBinaryFilesAreBounded) {
  {
    SCOPED_TRACE("more lines than a 16-bit count");
    std::string file;
    for (int i = 0; i < 70000; ++i) file += "t" + std::to_string(i) + "\n";
    Taglines t(&file);
    const auto taglines = t.Load();
    ASSERT_EQ(taglines.size(), kMaxTaglines);
    EXPECT_EQ(taglines.back(), "t65534");
  }
  {
    SCOPED_TRACE("nothing read past the byte limit");
    const std::string file = std::string(kLongestTaglineFile, '\n') + "late\n";
    Taglines t(&file);
    EXPECT_TRUE(t.Load().empty());
  }
  {
    SCOPED_TRACE("binary");
    std::mt19937 random(7);
    std::string file(300000, '\0');
    for (char& c : file) c = static_cast<char>(random());
    Taglines t(&file);
    const auto taglines = t.Load();
    EXPECT_FALSE(taglines.empty());
    for (const std::string& tagline : taglines) {
      EXPECT_LE(tagline.size(), 76u);
      EXPECT_EQ(tagline.find_first_of(std::string("\n\0", 2)), std::string::npos);
    }
  }
}

TEST(TaglineChoiceTest, SequentialWrapsAndBeepsPastTheEnd) {
  const std::string file = "One\nTwo\nThree\n";
  Taglines t(&file);
  t.Load();
  const struct {
    std::size_t index;
    bool inRange;
    std::uint16_t current;
  } steps[] = {
      {1, true, 1},
      {2, true, 2},
      {3, true, 0},   // after the last: the first again
      {4, false, 0},  // two past the end: a beep, then the first
  };
  for (const auto& step : steps) {
    EXPECT_EQ(t.list.SetCurrentTagline(step.index, t.options), step.inRange) << step.index;
    EXPECT_EQ(t.list.WaitTaglines().current, step.current) << step.index;
    EXPECT_EQ(t.options.lastTagNo, 0u) << "kept only with \"Start with last used tagline\"";
  }
}

TEST(TaglineChoiceTest, LastUsedIsRememberedAndStartsTheNextLoad) {
  const std::string file = "One\nTwo\nThree\n";
  Taglines t(&file);
  t.options.prefs2.taglineStartFirst = false;
  t.options.prefs2.taglineStartLastUsed = true;
  t.Load();
  t.list.SetCurrentTagline(2, t.options);
  EXPECT_EQ(t.options.lastTagNo, 2u);

  t.options.lastTagNo = 1;
  t.Load();
  EXPECT_EQ(t.list.WaitTaglines().current, 1);
  // A last used tagline the file no longer has starts at the first.
  t.options.lastTagNo = 40;
  t.Load();
  EXPECT_EQ(t.list.WaitTaglines().current, 0);
}

TEST(TaglineChoiceTest, RandomStaysInRangeAndReachesEveryTagline) {
  const std::string file = "One\nTwo\nThree\n";
  Taglines t(&file);
  t.options.prefs2.taglineSequential = false;
  t.options.prefs2.taglineRandom = true;
  std::set<std::uint16_t> seen;
  for (int i = 0; i < 60; ++i) {
    t.Load();
    seen.insert(t.list.WaitTaglines().current);
  }
  for (int i = 0; i < 200; ++i) {
    t.list.PickRandomTagline(t.options);
    seen.insert(t.list.WaitTaglines().current);
  }
  EXPECT_EQ(seen, (std::set<std::uint16_t>{0, 1, 2}));
}

TEST(TaglineChoiceTest, RandomOverAnEmptyListStaysAtZero) {
  const std::string file;
  Taglines t(&file);
  t.options.prefs2.taglineRandom = true;
  t.Load();
  t.list.PickRandomTagline(t.options);
  EXPECT_EQ(t.list.WaitTaglines().current, 0);
}

TEST(TaglineAppendTest, SwipedLineIsOfferedAfterTheNextLoad) {
  const std::string file = "One\n";
  Taglines t(&file);
  const TaglineChoice before = (t.Load(), t.list.WaitTaglines());
  ASSERT_TRUE(
      t.list.AppendTagline("Gr\x81\xE1"
                           "e\r\naus"));
  EXPECT_EQ(t.FileBytes(),
            "One\n\nGr\xC3\xBC\xC3\x9F"
            "e  aus");
  EXPECT_EQ(t.Load(), (std::vector<std::string>{"One",
                                                "Gr\x81\xE1"
                                                "e  aus"}));
  // The list a window still holds stays as it was.
  EXPECT_EQ(*before.taglines, std::vector<std::string>{"One"});
}

TEST(TaglineAppendTest, LoneCarriageReturnAtTheEndKeepsItsTagline) {
  const struct {
    std::string file;
    std::vector<std::string> expected;
  } cases[] = {
      {"One\r", {"One ", "Added"}},
      {"\r", {" ", "Added"}},
      {"One\r\n", {"One", "Added"}},
  };
  for (const auto& c : cases) {
    Taglines t(&c.file);
    ASSERT_TRUE(t.list.AppendTagline("Added"));
    EXPECT_EQ(t.Load(), c.expected) << testing::PrintToString(c.file);
  }
}

TEST(TaglineAppendTest, AppendingCreatesTheFile) {
  Taglines t;
  ASSERT_TRUE(t.list.AppendTagline("First"));
  EXPECT_EQ(t.Load(), std::vector<std::string>{"First"});
}

}  // namespace
}  // namespace tavro
