#include "reader/compose/starting_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/compose/header_fields.h"

namespace tavro {
namespace {

constexpr const char* kCutline = " * Tavro 32! 1.00b08b (REG)*";

MessageHeader Answered() {
  return testsupport::HeaderWith({{header::kNumber, "1234"},
                                  {header::kDate, "03-14-93"},
                                  {header::kTime, "21:05"},
                                  {header::kTo, "ALL"},
                                  {header::kFrom, "JOE SMITH"},
                                  {header::kSubject, "Spring"}});
}

TEST(QuotePrefixTest, Table) {
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"Joe Smith", " JS> "},
      {"joe smith", " js> "},
      {"JOE", " J> "},
      {"Joe Bob Smith", " JB> "},
      {"", " > "},
      {"                         ", " > "},
      {"   Joe    Smith          ", " JS> "},
      {std::string(23, 'A') + " B", " AB> "},  // second initial in the last column
      {std::string(24, 'A') + " B", " AB> "},  // ... or beyond it: a whole name counts
  };
  for (const auto& c : cases) EXPECT_EQ(MakeQuotePrefix(c.name), c.expected) << c.name;
  // A UTF-8 name gives whole characters.
  EXPECT_EQ(MakeQuotePrefix("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", true), " Z\xC3\x85> ");
}

TEST(AttributionTest, Table) {
  const struct {
    const char* pattern;
    std::string expected;
  } cases[] = {
      {"In a message to %r <%d %t>, %s writes:",
       "In a message to ALL <03-14-93 21:05>, JOE SMITH writes:\n\n"},
      {"%j|%s|%r", "Spring|JOE SMITH|ALL\n\n"},
      {"100%", "100%\n\n"},
      {"%q and %", "%q and %\n\n"},
      {"%%s", "%s\n\n"},
      {"%s wrote%_on %d:", "JOE SMITH wrote\non 03-14-93:\n\n"},
      {"", ""},
  };
  ProgramOptions options;
  for (const auto& c : cases) {
    options.attribution = c.pattern;
    std::string out = "before|";
    WriteAttribution(out, Answered(), HeaderFields(Answered()), options);
    EXPECT_EQ(out, "before|" + c.expected) << c.pattern;
  }
  options.attribution = "%s writes:";
  options.preferences.attributeQuotes = false;
  std::string out;
  WriteAttribution(out, Answered(), HeaderFields(Answered()), options);
  EXPECT_EQ(out, "");
}

TEST(AttributionTest, DateAndTimeAreTheStoredFields) {
  MessageHeader h = Answered();
  std::memcpy(h.bytes + header::kDate, "3-1-93  ", 8);
  std::memcpy(h.bytes + header::kTime, "9:5  ", 5);
  ProgramOptions options;
  options.attribution = "<%d|%t>";
  std::string out;
  WriteAttribution(out, h, HeaderFields(h), options);
  EXPECT_EQ(out, "<3-1-93  |9:5  >\n\n");
}

TEST(QuotedTextTest, Table) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"every line prefixed", "Hello\nthere\n", " JS> Hello\n JS> there\n JS> \n\n"},
      {"address line left out", "From: 1:234/56.7\n\nHello", " JS> Hello\n\n"},
      {"address with leading blank left out", "From:  1:234/56.7\nHello", " JS> Hello\n\n"},
      {"address alone leaves the prefix", "From: 1:234/56.7", " JS> \n\n"},
      {"name after From: is quoted", "From: Joe Smith\nHello", " JS> From: Joe Smith\n JS> Hello\n\n"},
      {"address not on the first line is quoted", "Hi\nFrom: 1:234/56.7",
       " JS> Hi\n JS> From: 1:234/56.7\n\n"},
      {"address with a letter is quoted", "From: 1:234/56.7x\n\nHello",
       " JS> From: 1:234/56.7x\n JS> \n JS> Hello\n\n"},
  };
  ProgramOptions options;
  for (const auto& c : cases) {
    std::string out;
    WriteQuotedText(out, c.text, " JS> ", options);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(QuotedTextTest, WrapsAtTheWrapColumn) {
  ProgramOptions options;
  options.preferences.wrapColumn = 60;
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  std::string out;
  WriteQuotedText(out, words, " JS> ", options);
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 58u);
  }
  EXPECT_GT(out.find('\n'), 50u);
}

TEST(ReEditTextTest, Table) {
  const std::string cut = std::string(" ") + kCutline;
  const std::string padding(90, ' ');
  const struct {
    const char* name;
    std::string stored;
    std::string expected;
  } cases[] = {
      {"block with tagline dropped", "Hello\n\n ---\n Tagline here\n" + cut + padding, "Hello\n"},
      {"block without tagline dropped", "Hello\n ---\n" + cut + padding, "Hello"},
      {"block with its last line ended dropped", "Hello\n ---\n" + cut + "\n" + padding,
       "Hello"},
      {"address line and block dropped", "To: 1:234/56.7\n\nHello\n\n ---\n Tag\n" + cut + padding,
       "Hello\n"},
      {"tagline of dashes is not the rule", "Hello\n ---\n ---\n" + cut, "Hello"},
      {"rule and tagline of dashes only", " ---\n ---\n" + cut, ""},
      {"nothing but the block", "\n ---\n Tag\n" + cut, ""},
      {"address and block only", "To: 1:234/56.7\n\n\n ---\n Tag\n" + cut, ""},
      {"text without block keeps every line", "one\ntwo\nthree\nfour" + padding,
       "one\ntwo\nthree\nfour"},
      {"cutline without rule is text", "one\ntwo\n" + cut, "one\ntwo\n" + cut},
      {"rule too far up is text", "one\n ---\n a\n b\n" + cut, "one\n ---\n a\n b\n" + cut},
      {"To: with a name is kept", "To: Joe\nHello", "To: Joe\nHello"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    WriteReEditText(out, c.stored, kCutline);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(WritersTextTest, Table) {
  const std::string given =
      "In a message to ALL <03-14-93 21:05>, JOE SMITH writes:\n\n JS> Hello\n JS> there\n\n";
  const struct {
    const char* name;
    std::string edited, given;
    bool holds;
  } cases[] = {
      {"quote left as it was", given, given, false},
      {"emptied", "", given, false},
      {"only blanks and line ends", "  \n\t\r\n\n", given, false},
      {"quote trimmed, blanks moved", "  JS> Hello  \r\n", given, false},
      {"a line typed", given + "Thanks!\n", given, true},
      {"a quoted line changed", " JS> Hello world\n", given, true},
      {"a new message with text", "Hi", "", true},
      {"an emptied new message", "\n\n", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsWritersText(c.edited, c.given), c.holds) << c.name;
}

TEST(NetAddressLineTest, Table) {
  const struct {
    std::string text;
    const char* label;
    const char* address;  // empty: the text does not begin with an address line
  } cases[] = {
      {"From: 1:234/56.7\nx", "From: ", "1:234/56.7"},
      {"To: \t1:2/3", "To: ", "1:2/3"},
      {"To: 1:2/3", "From: ", ""},
      {"From: Joe", "From: ", ""},
      {"From: " + std::string(26, '1'), "From: ", ""},
      {"From: ", "From: ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BeginsWithNetAddressLine(c.text, c.label), *c.address != '\0');
    EXPECT_EQ(NetworkAddressOf(c.text, c.label), c.address);
  }
}

}  // namespace
}  // namespace tavro
