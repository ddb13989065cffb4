// How the command line becomes UNZIP runs: which files match, in which
// directory UNZIP runs and with which arguments, and the exit code.
#include <gtest/gtest.h>

#include "kivex_sandbox.h"

namespace kivex_test {
namespace {

struct RunCase {
  const char* name;
  std::vector<std::string> files;        // created empty below the root
  std::vector<std::string> directories;  // created below the root
  std::vector<std::string> args;         // "{root}" expands
  Environment environment;
  std::string cwd;                       // below the root
  int exitCode;
  std::vector<UnzipRun> runs;            // "{root}" expands; "U" is the fake unzip
  std::string output;                    // "{root}" expands
};

const char kU[] = "{root}/bin/unzip";

const RunCase kRunCases[] = {
    {"SecondSearchRunsInBackslashOutputDirectory", {"pkt.zip"}, {"work"},
     {"-o", "pkt", "work\\", "Control.Dat"}, {}, "", 0,
     {{"{root}/work", {kU, "-o", "{root}/pkt.zip", "Control.Dat"}}}, ""},
    {"SlashMarksOutputDirectory", {"pkt.zip"}, {"work"}, {"pkt.zip", "work/"}, {}, "", 0,
     {{"{root}/work", {kU, "{root}/pkt.zip"}}}, ""},
    {"OutputDirectoryAndZipNameFromStartingDirectory", {"here/pkt.zip"}, {"work"},
     {"-o", "./pkt", "../work/"}, {}, "here", 0,
     {{"{root}/work", {kU, "-o", "{root}/here/pkt.zip"}}}, ""},
    {"AbsoluteOutputDirectory", {"pkt.zip"}, {"work"}, {"pkt.zip", "{root}/work/"}, {}, "", 0,
     {{"{root}/work", {kU, "{root}/pkt.zip"}}}, ""},
    {"LoneMarkIsRoot", {"pkt.zip"}, {}, {"pkt.zip", "/"}, {}, "", 0,
     {{"/", {kU, "{root}/pkt.zip"}}}, ""},
    {"ColonIsNoDrive", {"pkt.zip"}, {"d:out"}, {"pkt.zip", "d:out/"}, {}, "", 0,
     {{"{root}/d:out", {kU, "{root}/pkt.zip"}}}, ""},
    {"MissingOutputDirectoryRunsNothing", {"pkt.zip"}, {}, {"-o", "pkt.zip", "work/"}, {}, "",
     255, {}, "Can't change to directory work\n"},
    {"OutputDirectoryOnlyRightAfterZipName", {"pkt.zip"}, {"work"},
     {"pkt.zip", "Control.Dat", "work/"}, {}, "", 0,
     {{"{root}", {kU, "pkt.zip", "Control.Dat", "work/"}}}, ""},
    {"FileSpecificationsPassedOnInOrder", {"pkt.zip"}, {},
     {"-o", "pkt.zip", "Control.Dat", "*.NDX", ""}, {}, "", 0,
     {{"{root}", {kU, "-o", "pkt.zip", "Control.Dat", "*.NDX", ""}}}, ""},
    {"OnlyFirstArgumentHoldsOptions", {"pkt.zip"}, {}, {"pkt.zip", "-x"}, {}, "", 0,
     {{"{root}", {kU, "pkt.zip", "-x"}}}, ""},
    {"WildcardRunsEveryMatchInNameOrder", {"c.zip", "a.zip", "b.zip", "a.txt"}, {},
     {"-o", "*.zip", "x"}, {}, "", 0,
     {{"{root}", {kU, "-o", "a.zip", "x"}},
      {"{root}", {kU, "-o", "b.zip", "x"}},
      {"{root}", {kU, "-o", "c.zip", "x"}}}, ""},
    {"WildcardWithOutputDirectory", {"in/b.qwk", "in/a.qwk"}, {"work"}, {"in/*.qwk", "work/"},
     {}, "", 0,
     {{"{root}/work", {kU, "{root}/in/a.qwk"}}, {"{root}/work", {kU, "{root}/in/b.qwk"}}}, ""},
    {"NameMatchedIgnoringCase", {"in/DEMO.ZIP", "in/b.Qwk"}, {}, {"in/demo"}, {}, "", 0,
     {{"{root}", {kU, "in/DEMO.ZIP"}}}, ""},
    {"WildcardMatchedIgnoringCase", {"in/B.QWK", "in/a.qwk", "in/c.zip"}, {}, {"in/*.Qwk"}, {},
     "", 0, {{"{root}", {kU, "in/B.QWK"}}, {"{root}", {kU, "in/a.qwk"}}}, ""},
    {"ExactSpellingWinsWithoutWildcards", {"a.zip", "A.ZIP"}, {}, {"a.zip"}, {}, "", 0,
     {{"{root}", {kU, "a.zip"}}}, ""},
    {"EverySpellingWithoutExactOne", {"a.zip", "A.ZIP"}, {}, {"A.zip"}, {}, "", 0,
     {{"{root}", {kU, "A.ZIP"}}, {"{root}", {kU, "a.zip"}}}, ""},
    {"QuestionMarkIsOneCharacter", {"pat.zip", "pot.zip", "pt.zip", "poot.zip"}, {}, {"p?t"},
     {}, "", 0, {{"{root}", {kU, "pat.zip"}}, {"{root}", {kU, "pot.zip"}}}, ""},
    {"StarDotStarMatchesNamesWithoutExtension", {"pkt", "a.zip"}, {}, {"*.*"}, {}, "", 0,
     {{"{root}", {kU, "a.zip"}}, {"{root}", {kU, "pkt"}}}, ""},
    {"ZipAppendedWhateverTheExtension", {"pkt.qwk.zip"}, {}, {"pkt.qwk"}, {}, "", 0,
     {{"{root}", {kU, "pkt.qwk.zip"}}}, ""},
    {"FirstSearchWinsOverAppendedZip", {"pkt", "pkt.zip"}, {}, {"pkt"}, {}, "", 0,
     {{"{root}", {kU, "pkt"}}}, ""},
    {"DirectoriesNeverMatch", {"a.zip"}, {"sub.zip"}, {"*.zip"}, {}, "", 0,
     {{"{root}", {kU, "a.zip"}}}, ""},
    {"HiddenFilesOnlyWhenAskedFor", {".h.zip", "a.zip"}, {}, {"*.zip"}, {}, "", 0,
     {{"{root}", {kU, "a.zip"}}}, ""},
    {"HiddenFileNamedByPattern", {".h.zip", "a.zip"}, {}, {".h*"}, {}, "", 0,
     {{"{root}", {kU, ".h.zip"}}}, ""},
    {"DashNameCannotBecomeOption", {"-d.zip"}, {}, {"-o", "*.zip"}, {}, "", 0,
     {{"{root}", {kU, "-o", "./-d.zip"}}}, ""},
    {"NoMatchNamesAppendedZip", {"pkt.qwk"}, {}, {"-o", "nothing"}, {}, "", 1, {},
     "No files found matching nothing.zip\n"},
    {"NoMatchWithOutputDirectoryNamesFullPath", {}, {"work"}, {"nothing", "work/"}, {}, "", 1,
     {}, "No files found matching {root}/nothing.zip\n"},
    {"EmptyZipNameNamesNoFileWhenMadeAbsolute", {"here.zip"}, {"work"}, {"", "../work/"}, {},
     "here", 1, {}, "No files found matching {root}/here/.zip\n"},
    {"UnzipCodeStopsRemainingMatches", {"a.zip", "b.zip", "c.zip"}, {}, {"*.zip"},
     {{"FAKE_FAIL_ON", "b.zip"}, {"FAKE_CODE", "7"}}, "", 7,
     {{"{root}", {kU, "a.zip"}}, {"{root}", {kU, "b.zip"}}}, ""},
    {"UnzipCodeOfSingleRun", {"a.zip"}, {}, {"a"}, {{"FAKE_CODE", "11"}}, "", 11,
     {{"{root}", {kU, "a.zip"}}}, ""},
    {"SignalEndingUnzipIsFailure", {"a.zip", "b.zip"}, {}, {"*.zip"}, {{"FAKE_SIGNAL", "1"}},
     "", 128 + 9, {{"{root}", {kU, "a.zip"}}}, ""},
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class KivexCommandLine : public testing::TestWithParam<RunCase> {};

TEST_P(KivexCommandLine, RunsUnzip) {
  const RunCase& c = GetParam();
  KivexSandbox sandbox;
  for (const std::string& file : c.files) sandbox.MakeFile(file);
  for (const std::string& directory : c.directories) sandbox.MakeDirectory(directory);
  sandbox.MakeDirectory(c.cwd);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(sandbox.Expand(arg));

  const KivexResult result = sandbox.Run(args, c.environment, c.cwd);

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, sandbox.Expand(c.output));
  std::vector<UnzipRun> expected;
  for (const UnzipRun& run : c.runs) {
    UnzipRun expanded{sandbox.Expand(run.cwd), {}};
    for (const std::string& arg : run.args) expanded.args.push_back(sandbox.Expand(arg));
    expected.push_back(expanded);
  }
  EXPECT_EQ(result.runs, expected);
}

INSTANTIATE_TEST_SUITE_P(Kivex, KivexCommandLine, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kivex_test
