// Which program kivex starts as UNZIP: KIVEX or "unzip", a name with "/" as
// given, any other on PATH only, and what happens when it cannot be run.
#include <gtest/gtest.h>

#include "kivex_sandbox.h"

namespace kivex_test {
namespace {

struct SearchCase {
  const char* name;
  std::vector<std::string> fakes;                       // fake unzips written below the root
  std::vector<std::pair<std::string, unsigned>> texts;  // non-programs and their modes
  Environment environment;                              // "{root}" expands
  std::vector<std::string> args;
  std::string program;  // expected element 0, "{root}" expands; empty: no run
  int exitCode;
  std::string output;  // before any usage text; "{root}" expands
  bool usage;          // the usage text follows the output
};

const SearchCase kSearchCases[] = {
    {"DefaultNameFromLaterPathEntry",
     {"tools/unzip"},
     {},
     {{"PATH", "{root}/empty:{root}/tools"}},
     {"pkt.zip"},
     "{root}/tools/unzip",
     0,
     "",
     false},
    {"KivexNameOnPath",
     {"tools/myunzip"},
     {},
     {{"PATH", "/nonexistent:{root}/tools"}, {"KIVEX", "myunzip"}},
     {"pkt.zip"},
     "{root}/tools/myunzip",
     0,
     "",
     false},
    {"NonExecutableOnPathSkipped",
     {"second/unzip"},
     {{"first/unzip", 0644}},
     {{"PATH", "{root}/first:{root}/second"}},
     {"pkt.zip"},
     "{root}/second/unzip",
     0,
     "",
     false},
    {"RelativePathEntryMadeAbsolute",
     {},
     {},
     {{"PATH", "bin"}},
     {"pkt.zip", "work/"},
     "{root}/bin/unzip",
     0,
     "",
     false},
    {"NameWithSlashUsedAsGiven",
     {"tools/fake"},
     {},
     {{"PATH", "/nonexistent"}, {"KIVEX", "./tools/fake"}},
     {"pkt.zip", "work/"},
     "{root}/tools/fake",
     0,
     "",
     false},
    {"CurrentDirectoryNeverSearched",
     {"unzip"},
     {},
     {{"PATH", "{root}/empty::"}},
     {"pkt.zip"},
     "",
     255,
     "** Can't locate program file unzip **\n\n",
     true},
    {"KivexNameMissing",
     {},
     {},
     {{"KIVEX", "iunzip"}},
     {"pkt.zip"},
     "",
     255,
     "** Can't locate program file iunzip **\n\n",
     true},
    {"MissingProgramReportedBeforeArguments",
     {},
     {},
     {{"KIVEX", "iunzip"}},
     {},
     "",
     255,
     "** Can't locate program file iunzip **\n\n",
     true},
    {"NameWithSlashMissing",
     {"unzip"},
     {},
     {{"KIVEX", "./nosuch"}},
     {"pkt.zip"},
     "",
     255,
     "** Can't locate program file ./nosuch **\n\n",
     true},
    {"DirectoryIsNoProgram",
     {},
     {},
     {{"KIVEX", "{root}/work"}},
     {"pkt.zip"},
     "",
     255,
     "** Can't locate program file {root}/work **\n\n",
     true},
    {"UnsetPathFindsNothing",
     {},
     {},
     {{"PATH", std::nullopt}},
     {"pkt.zip"},
     "",
     255,
     "** Can't locate program file unzip **\n\n",
     true},
    {"ProgramThatCannotStart",
     {},
     {{"tools/bad", 0755}},
     {{"KIVEX", "{root}/tools/bad"}},
     {"pkt.zip"},
     "",
     255,
     "Failure executing {root}/tools/bad\n",
     false},
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class KivexProgramSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(KivexProgramSearch, StartsTheRightProgram) {
  const SearchCase& c = GetParam();
  KivexSandbox sandbox;
  sandbox.MakeFile("pkt.zip");
  sandbox.MakeDirectory("work");
  sandbox.MakeDirectory("empty");
  for (const std::string& fake : c.fakes) sandbox.MakeFakeUnzip(fake);
  for (const auto& [path, mode] : c.texts) sandbox.MakeFile(path, "not a program\n", mode);
  Environment environment;
  for (const auto& [name, value] : c.environment) {
    environment[name] = value ? std::optional(sandbox.Expand(*value)) : std::nullopt;
  }

  const KivexResult result = sandbox.Run(c.args, environment);

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, sandbox.Expand(c.output) + (c.usage ? kUsageText : ""));
  if (c.program.empty()) {
    EXPECT_TRUE(result.runs.empty());
  } else {
    ASSERT_EQ(result.runs.size(), 1u);
    EXPECT_EQ(result.runs[0].args.at(0), sandbox.Expand(c.program));
  }
}

INSTANTIATE_TEST_SUITE_P(Kivex, KivexProgramSearch, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kivex_test
