// The layout choice and splitter sizes in the profile's text: what is read
// back, what damage leaves at the defaults, and that writing them keeps
// every other line as it was.
#include "reader/workspace/layout_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

TEST(SplitSizesTest, ReadsFourSizesAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<std::vector<int>> sizes;
  };
  const Case cases[] = {
      {"260 740 280 440", std::vector<int>{260, 740, 280, 440}},
      {"  0 1  2 3 ", std::vector<int>{0, 1, 2, 3}},
      {"260 740 280", std::nullopt},         // too few
      {"1 2 3 4 5", std::nullopt},           // too many
      {"1 2 -3 4", std::nullopt},            // negative
      {"1 2 3x 4", std::nullopt},            // not a number
      {"1 2 3 999999999999", std::nullopt},  // no screen is that large
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSplitSizes(c.text), c.sizes) << c.text;
  }
  EXPECT_EQ(FormatSplitSizes({260, 740, 280, 440}), "260 740 280 440");
  EXPECT_EQ(ParseSplitSizes(FormatSplitSizes({1, 0, 5000, 7})), (std::vector<int>{1, 0, 5000, 7}));
}

TEST(LayoutViewTest, ReadsASelectorAndAPlainDirectoryName) {
  struct Case {
    const char* text;
    std::optional<LayoutView> view;
  };
  const Case cases[] = {
      {"7 DEMO1", LayoutView{"DEMO1", 7}},
      {"-3 DEMO1", LayoutView{"DEMO1", kBookmarksSelector}},
      {"65535 B", LayoutView{"B", 65535}},
      {"-4 DEMO1", std::nullopt},     // no view has that selector
      {"65536 DEMO1", std::nullopt},  // nor that
      {"7", std::nullopt},            // no BBS
      {"7 ", std::nullopt},
      {" DEMO1", std::nullopt},  // no selector
      {"x7 DEMO1", std::nullopt},
      {"7 ../DEMO1", std::nullopt},  // not a directory of the home
      {"7 .hidden", std::nullopt},
      {"7 TWO WORDS", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLayoutView(c.text), c.view) << c.text;
  }
  EXPECT_EQ(FormatLayoutView({"DEMO1", kRepliesSelector}), "-2 DEMO1");
}

TEST(LayoutSettingsTest, AProfileWithoutTheChoiceShowsTheWindowsANewHomeOneWindow) {
  ProfileText old("[Vandrel TAVRO]\r\n\"Inbound Path\" = \"/home/me/qwk\"\r\n");
  EXPECT_EQ(LoadLayoutSettings(old).layout, Layout::kWindows);
  ProfileText fresh;
  ASSERT_TRUE(ChooseNewHomeLayout(fresh));
  EXPECT_EQ(LoadLayoutSettings(fresh).layout, Layout::kOneWindow);
}

TEST(LayoutSettingsTest, KeepsWhatIsSaved) {
  ProfileText store;
  const LayoutSettings fresh = LoadLayoutSettings(store);
  EXPECT_EQ(fresh.layout, Layout::kWindows);
  EXPECT_TRUE(fresh.splitSizes.empty());

  ASSERT_TRUE(SaveLayoutSettings({Layout::kOneWindow, {300, 700, 200, 500}, LayoutView{"DEMO1", 7}},
                                 store));
  const LayoutSettings saved = LoadLayoutSettings(store);
  EXPECT_EQ(saved.layout, Layout::kOneWindow);
  EXPECT_EQ(saved.splitSizes, (std::vector<int>{300, 700, 200, 500}));
  EXPECT_EQ(saved.view, (LayoutView{"DEMO1", 7}));

  ASSERT_TRUE(SaveLayoutSettings({Layout::kWindows, {}, std::nullopt}, store));
  const LayoutSettings back = LoadLayoutSettings(store);
  EXPECT_EQ(back.layout, Layout::kWindows);
  // No sizes or view given: the saved ones stay.
  EXPECT_EQ(back.splitSizes, (std::vector<int>{300, 700, 200, 500}));
  EXPECT_EQ(back.view, (LayoutView{"DEMO1", 7}));
}

TEST(LayoutSettingsTest, DamagedValuesLeaveTheDefaultsAndOtherLinesKeepTheirBytes) {
  const std::string before =
      "[Vandrel TAVRO]\r\n"
      "; kept as it is\r\n"
      "\"Inbound Path\" = \"/home/me/qwk\"\r\n"
      "\"Layout\" = \"sideways\"\r\n"
      "\"Layout Splits\" = \"1 2\"\r\n"
      "\"Layout View\" = \"7\"\r\n";
  ProfileText store(before);
  const LayoutSettings damaged = LoadLayoutSettings(store);
  EXPECT_EQ(damaged.layout, Layout::kWindows);
  EXPECT_TRUE(damaged.splitSizes.empty());
  EXPECT_FALSE(damaged.view);

  ASSERT_TRUE(SaveLayoutSettings({Layout::kOneWindow, {10, 20, 30, 40}, std::nullopt}, store));
  const std::string after = store.Text();
  EXPECT_EQ(after.rfind("[Vandrel TAVRO]\r\n; kept as it is\r\n"
                        "\"Inbound Path\" = \"/home/me/qwk\"\r\n",
                        0),
            0u)
      << after;
  EXPECT_NE(after.find("\"Layout\" = \"one window\"\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("\"Layout Splits\" = \"10 20 30 40\"\r\n"), std::string::npos) << after;
}

}  // namespace
}  // namespace tavro
