#include "reader/settings/profile_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;

const std::string kApp = "Vandrel TAVRO";

std::vector<unsigned char> Bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(ProfileStore, TextsAndBlocksSurviveAWriteAndReopen) {
  TempDir dir;
  const std::string path = dir.File("tavro.ini");
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"Inbound Path", "/home/me/qwk in"},
      {"SelConf:MY BBS", "with \"quotes\" and \\ backslashes \\"},
      {"key = with \"=\" ]and[ brackets", "line\nfeed\ttab\x7f\x01 end"},
      {" leading and trailing ", "  "},
      {"high bytes \xc3\xa9", "caf\xc3\xa9 \x80\xff"},
      {"empty", ""},
  };
  {
    ProfileFile file(path);
    Profile profile;
    ASSERT_TRUE(profile.Open(file));
    for (const auto& [key, value] : texts) profile.WriteString(kApp, key, value);
    profile.WriteData(kApp, "Colors", everyByte.data(), everyByte.size());
    profile.WriteData(kApp, "ReadMsg:BBS65535", "", 0);
    profile.WriteString("Other App", "Inbound Path", "elsewhere");
    ASSERT_TRUE(profile.Close());
  }
  const std::string written = ReadFileBytes(path);
  EXPECT_NE(written.find("[Vandrel TAVRO]\n"), std::string::npos);
  EXPECT_NE(written.find("\"Inbound Path\" = \"/home/me/qwk in\"\n"), std::string::npos);
  EXPECT_NE(written.find("\"ReadMsg:BBS65535\" = hex:\n"), std::string::npos);

  ProfileFile file(path);
  Profile profile;
  ASSERT_TRUE(profile.Open(file));
  for (const auto& [key, value] : texts) EXPECT_EQ(profile.QueryString(kApp, key), value) << key;
  EXPECT_EQ(profile.QueryData(kApp, "Colors", 1000), Bytes(everyByte));
  EXPECT_EQ(profile.QueryData(kApp, "ReadMsg:BBS65535", 36), std::vector<unsigned char>());
  EXPECT_EQ(profile.QueryString("Other App", "Inbound Path"), "elsewhere");
  EXPECT_EQ(profile.QueryString(kApp, "inbound path"), std::nullopt);
}

TEST(ProfileStore, QueriesKeepToTheKindAndSizeAsked) {
  ProfileText text;
  Profile profile;
  ASSERT_TRUE(profile.Open(text));
  profile.WriteString(kApp, "Zip", "zip -j");
  profile.WriteData(kApp, "GotoVert", "\x01\x02\x03\x04", 4);
  profile.WriteString(kApp, "Long", std::string(300, 'a'));
  profile.WriteString(kApp, "Nul", std::string("ab\0cd", 5));

  EXPECT_EQ(profile.QueryData(kApp, "Zip", 10), std::nullopt);
  EXPECT_EQ(profile.QueryString(kApp, "GotoVert"), std::nullopt);
  EXPECT_EQ(profile.QueryData(kApp, "GotoVert", 2), Bytes("\x01\x02"));
  EXPECT_EQ(profile.QueryString(kApp, "Long"), std::string(kProfileStringLength, 'a'));
  EXPECT_EQ(profile.QueryString(kApp, "Nul"), "ab");
  EXPECT_EQ(profile.QueryString(kApp, "Missing"), std::nullopt);

  // A later write of the other kind replaces the value, after other
  // applications have come in too.
  for (const char* app : {"Second", "Third", "Fourth", "Fifth"})
    profile.WriteString(app, "Zip", app);
  profile.WriteString(kApp, "GotoVert", "text");
  EXPECT_EQ(profile.QueryString(kApp, "GotoVert"), "text");
  EXPECT_EQ(profile.QueryData(kApp, "GotoVert", 4), std::nullopt);
  EXPECT_EQ(profile.QueryString("Third", "Zip"), "Third");
}

TEST(ProfileStore, LongerTextsWrittenByHandAreCutWhenRead) {
  ProfileText text("[Vandrel TAVRO]\n\"Zip\" = \"" + std::string(5000, 'z') +
                   "\"\n\"Nul\" = \"ab\\x00cd\"\n");
  Profile profile;
  ASSERT_TRUE(profile.Open(text));
  EXPECT_EQ(profile.QueryString(kApp, "Zip"), std::string(kProfileStringLength, 'z'));
  EXPECT_EQ(profile.QueryString(kApp, "Zip", 262), std::string(262, 'z'));
  EXPECT_EQ(profile.QueryString(kApp, "Nul"), "ab");
}

TEST(ProfileStore, OpeningCreatesAMissingFileButNothingElse) {
  TempDir dir;
  {
    ProfileFile file(dir.File("tavro.ini"));
    Profile profile;
    ASSERT_TRUE(profile.Open(file));
    EXPECT_TRUE(profile.Close());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("tavro.ini")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("tavro.ini")), 0u);
  }
  ASSERT_FALSE(dir.MakeDirectory("a directory").empty());
  ASSERT_TRUE(dir.Write("target.ini", "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\n"));
  ASSERT_EQ(symlink(dir.File("target.ini").c_str(), dir.File("link.ini").c_str()), 0);
  for (const char* name : {"no such dir/tavro.ini", "a directory", "link.ini"}) {
    ProfileFile file(dir.File(name));
    Profile profile;
    EXPECT_FALSE(profile.Open(file)) << name;
    EXPECT_FALSE(profile.IsOpen());
    profile.WriteString(kApp, "Zip", "ignored");
    EXPECT_EQ(profile.QueryString(kApp, "Zip"), std::nullopt);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("target.ini")), "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("no such dir")));
}

TEST(ProfileStore, FindsTheFileIgnoringCase) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("TAVRO.INI", "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\n"));
  ProfileFile file(dir.File("tavro.ini"));
  Profile profile;
  ASSERT_TRUE(profile.Open(file));
  EXPECT_EQ(profile.QueryString(kApp, "Zip"), "zip");
  profile.WriteString(kApp, "Zip", "zip -j");
  ASSERT_TRUE(profile.Close());
  EXPECT_FALSE(std::filesystem::exists(dir.File("tavro.ini")));
  EXPECT_NE(ReadFileBytes(dir.File("TAVRO.INI")).find("zip -j"), std::string::npos);
}

TEST(ProfileStore, LinesItCannotReadAreKeptAndUnchangedFilesAreNotRewritten) {
  TempDir dir;
  const std::string path = dir.File("tavro.ini");
  const std::string original =
      "; my settings\n"
      "[Vandrel TAVRO]\n"
      "   \"Zip\"\t=   \"zip\"   \n"
      "Editor = vim\n"
      "\"Colors\" = hex:zz\n"
      "\n";
  ASSERT_TRUE(dir.Write("tavro.ini", original));
  ProfileFile file(path);
  {
    Profile profile;
    ASSERT_TRUE(profile.Open(file));
    profile.WriteString(kApp, "Zip", "zip");  // the same value
    ASSERT_TRUE(profile.Close());
  }
  EXPECT_EQ(ReadFileBytes(path), original);
  {
    Profile profile;
    ASSERT_TRUE(profile.Open(file));
    profile.WriteString(kApp, "Zip", "zip -j");
    profile.WriteString(kApp, "Arc", "arc");
    ASSERT_TRUE(profile.Close());
  }
  EXPECT_EQ(ReadFileBytes(path),
            "; my settings\n"
            "[Vandrel TAVRO]\n"
            "\"Zip\" = \"zip -j\"\n"
            "Editor = vim\n"
            "\"Colors\" = hex:zz\n"
            "\n"
            "\"Arc\" = \"arc\"\n");
}

TEST(ProfileStore, RewritingKeepsEveryOtherLineAndItsLineEnd) {
  struct Case {
    const char* name;
    std::string original;
    std::optional<std::string> zip;  // as read before the rewrite
    std::string rewritten;           // after Zip = "zip -j" and Arc = "arc"
  };
  const Case cases[] = {
      {"carriage return and line feed", "[Vandrel TAVRO]\r\n\"Zip\" = \"zip\"\r\n; note\r\n", "zip",
       "[Vandrel TAVRO]\r\n\"Zip\" = \"zip -j\"\r\n; note\r\n\"Arc\" = \"arc\"\r\n"},
      {"two carriage returns", "[Vandrel TAVRO]\n\"Zip\" = \"pkzip\"\r\r\n\"Lzh\" = \"lha\"\n",
       "pkzip",
       "[Vandrel TAVRO]\n\"Zip\" = \"zip -j\"\r\r\n\"Lzh\" = \"lha\"\n\"Arc\" = \"arc\"\n"},
      {"unread line of two carriage returns", "[Vandrel TAVRO]\n; note\r\r\n", std::nullopt,
       "[Vandrel TAVRO]\n; note\r\r\n\"Zip\" = \"zip -j\"\n\"Arc\" = \"arc\"\n"},
      {"carriage return inside a line", "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\r \n", std::nullopt,
       "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\r \n\"Zip\" = \"zip -j\"\n\"Arc\" = \"arc\"\n"},
      {"no line feed at the end", "[Vandrel TAVRO]\n; note", std::nullopt,
       "[Vandrel TAVRO]\n; note\n\"Zip\" = \"zip -j\"\n\"Arc\" = \"arc\"\n"},
      {"carriage return at the end", "[Vandrel TAVRO]\r\n\"Zip\" = \"zip\"\r", "zip",
       "[Vandrel TAVRO]\r\n\"Zip\" = \"zip -j\"\r\n\"Arc\" = \"arc\"\r\n"},
      {"section repeated",
       "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\n[Other]\n\"Arc\" = \"other\"\n[Vandrel TAVRO]\n; "
       "last\n",
       "zip",
       "[Vandrel TAVRO]\n\"Zip\" = \"zip -j\"\n[Other]\n\"Arc\" = \"other\"\n[Vandrel TAVRO]\n; "
       "last\n"
       "\"Arc\" = \"arc\"\n"},
      {"a lone carriage return ends the only line", "[Vandrel TAVRO]\r", std::nullopt,
       "[Vandrel TAVRO]\r\n\"Zip\" = \"zip -j\"\r\n\"Arc\" = \"arc\"\r\n"},
      {"no section yet", "; only a comment\r\n", std::nullopt,
       "; only a comment\r\n[Vandrel TAVRO]\r\n\"Zip\" = \"zip -j\"\r\n\"Arc\" = \"arc\"\r\n"},
      {"empty", "", std::nullopt, "[Vandrel TAVRO]\n\"Zip\" = \"zip -j\"\n\"Arc\" = \"arc\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileText text(c.original);
    {
      Profile profile;
      ASSERT_TRUE(profile.Open(text));
      EXPECT_EQ(profile.QueryString(kApp, "Zip"), c.zip);
      profile.WriteString(kApp, "Zip", "zip -j");
      profile.WriteString(kApp, "Arc", "arc");
      ASSERT_TRUE(profile.Close());
    }
    EXPECT_EQ(text.Text(), c.rewritten);
    Profile profile;
    ASSERT_TRUE(profile.Open(text));
    EXPECT_EQ(profile.QueryString(kApp, "Zip"), "zip -j");
    EXPECT_EQ(profile.QueryString(kApp, "Arc"), "arc");
  }
}

TEST(ProfileStore, SavesInARowWriteTheBytesOfOneSave) {
  // Each save adds a key; the line ends it writes stay those of the file.
  const std::string originals[] = {"[Vandrel TAVRO]\r", "; note\r\r", "; note",
                                   "[Vandrel TAVRO]\r\n; note\r", "[Other]\n\"Zip\" = \"z\"\r"};
  for (const std::string& original : originals) {
    SCOPED_TRACE(::testing::PrintToString(original));
    ProfileText once(original), inTurn(original);
    const auto save = [](ProfileText& store, const std::vector<const char*>& keys) {
      Profile profile;
      ASSERT_TRUE(profile.Open(store));
      for (const char* key : keys) profile.WriteString(kApp, key, key);
      ASSERT_TRUE(profile.Close());
    };
    save(once, {"Zip", "Arc", "Lzh"});
    for (const char* key : {"Zip", "Arc", "Lzh"}) save(inTurn, {key});
    EXPECT_EQ(inTurn.Text(), once.Text());
  }
}

TEST(ProfileStore, DamagedFilesLoadWhatCanBeRead) {
  std::string garbage;
  for (int i = 0; i < 65536; ++i) garbage += static_cast<char>((i * 7919 + i / 251) & 0xFF);
  struct Case {
    const char* name;
    std::string contents;
    std::optional<std::string> zip;     // QueryString "Zip"
    std::optional<std::string> colors;  // QueryData "Colors"
  };
  const std::string header = "[Vandrel TAVRO]\n";
  const Case cases[] = {
      {"binary garbage, then a section", garbage + "\n" + header + "\"Zip\" = \"zip\"\n", "zip",
       std::nullopt},
      {"no line feed at the end", header + "\"Zip\" = \"zip\"", "zip", std::nullopt},
      {"carriage returns", "[Vandrel TAVRO]\r\n\"Zip\" = \"zip\"\r\n\"Colors\" = hex:0A0b\r\n",
       "zip", std::string("\x0a\x0b")},
      {"unterminated key", header + "\"Zip = \"zip\"\n\"Colors\" = hex:01\n", std::nullopt,
       std::string("\x01")},
      {"unterminated text", header + "\"Zip\" = \"zip\n", std::nullopt, std::nullopt},
      {"backslash at the end", header + "\"Zip\" = \"zip\\\"\n", std::nullopt, std::nullopt},
      {"unknown escape", header + "\"Zip\" = \"a\\q\"\n", std::nullopt, std::nullopt},
      {"short \\x escape", header + "\"Zip\" = \"a\\x4\"\n", std::nullopt, std::nullopt},
      {"junk after the value", header + "\"Zip\" = \"zip\" x\n\"Colors\" = hex:01 02\n",
       std::nullopt, std::nullopt},
      {"odd hex digits", header + "\"Colors\" = hex:123\n", std::nullopt, std::nullopt},
      {"not hex", header + "\"Colors\" = hex:0g\n", std::nullopt, std::nullopt},
      {"no equals sign", header + "\"Zip\" \"zip\"\n", std::nullopt, std::nullopt},
      {"entries before any section", "\"Zip\" = \"zip\"\n" + header, std::nullopt, std::nullopt},
      {"another section", header + "[Other]\n\"Zip\" = \"zip\"\n", std::nullopt, std::nullopt},
      {"first of two wins", header + "\"Zip\" = \"one\"\n\"Zip\" = \"two\"\n", "one", std::nullopt},
      {"section repeated", header + "[Other]\n" + header + "\"Zip\" = \"zip\"\n", "zip",
       std::nullopt},
      {"one line of a megabyte", header + "\"Zip\" = \"" + std::string(1 << 20, 'a'), std::nullopt,
       std::nullopt},
      {"a megabyte of backslashes", header + "\"Zip\" = \"" + std::string(1 << 20, '\\') + "\"",
       std::string(kProfileStringLength, '\\'), std::nullopt},
      {"headers only", std::string(200000, '[') + "\n" + header + "[]\n[\n]\n", std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileText text(c.contents);
    const auto expectLoaded = [&](const Profile& profile) {
      EXPECT_EQ(profile.QueryString(kApp, "Zip"), c.zip);
      const auto colors = profile.QueryData(kApp, "Colors", 34);
      EXPECT_EQ(colors, c.colors ? std::optional(Bytes(*c.colors)) : std::nullopt);
    };
    {
      Profile profile;
      ASSERT_TRUE(profile.Open(text));
      expectLoaded(profile);
      profile.WriteString(kApp, "Added", "yes");
      ASSERT_TRUE(profile.Close());
    }
    // Written back, the text reads the same and holds the new key.
    Profile profile;
    ASSERT_TRUE(profile.Open(text));
    expectLoaded(profile);
    EXPECT_EQ(profile.QueryString(kApp, "Added"), "yes");
  }
}

TEST(ProfileStore, NeitherReadsNorWritesAFileTooLargeToBeOurs) {
  TempDir dir;
  const std::string path = dir.File("tavro.ini");
  ASSERT_TRUE(dir.Write("tavro.ini", "[Vandrel TAVRO]\n"));
  std::filesystem::resize_file(path, kProfileFileLimit + 1);
  ProfileFile file(path);
  Profile profile;
  EXPECT_FALSE(profile.Open(file));
  EXPECT_EQ(std::filesystem::file_size(path), kProfileFileLimit + 1);

  // Nor does it write one.
  ASSERT_TRUE(dir.Write("tavro.ini", "[Vandrel TAVRO]\n\"Zip\" = \"zip\"\n"));
  ASSERT_TRUE(profile.Open(file));
  const std::string block(kProfileFileLimit / 2, 'x');
  profile.WriteData(kApp, "Big", block.data(), block.size());
  EXPECT_FALSE(profile.Close());
  ASSERT_TRUE(profile.Open(file));
  EXPECT_EQ(profile.QueryString(kApp, "Zip"), "zip");
}

}  // namespace
}  // namespace tavro
