// kivex's command line from fuzzed arguments: the child's arguments are the
// given ones in order, less the output directory's, with the zip name at
// zipIndex and element 0 left for the program.
//
// Input: the arguments, each ended by a zero byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "companion/command_line.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"kivex"};
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(arg);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  FUZZ_CHECK(kivex::AsksForHelp(argc, argv.data()) == (argc == 2 && args[1] == "--help"));
  const auto line = kivex::ParseCommandLine(argc, argv.data());
  if (!line) return 0;
  FUZZ_CHECK(!line->childArgs.empty() && line->childArgs[0].empty());
  FUZZ_CHECK(line->zipIndex > 0 && line->zipIndex < line->childArgs.size());
  FUZZ_CHECK(line->childArgs[line->zipIndex] == line->zipName);
  // The given arguments, with at most the one naming the output directory taken out.
  const std::size_t given = args.size() - 1;
  FUZZ_CHECK(line->childArgs.size() - 1 == given - (line->outputDirectory ? 1 : 0));
  std::size_t next = 1;
  for (std::size_t i = 1; i < line->childArgs.size(); ++i, ++next) {
    if (line->outputDirectory && args[next] != line->childArgs[i]) ++next;
    FUZZ_CHECK(next < args.size() && args[next] == line->childArgs[i]);
  }
  if (line->outputDirectory) FUZZ_CHECK(!line->outputDirectory->empty());
  return 0;
}
