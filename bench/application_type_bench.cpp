// Reading a program's type from its ELF headers, as every packet scan does
// for the unarchivers and every reply for the editor: a small program
// without window-system libraries, and the reader itself (Qt's).
#include <benchmark/benchmark.h>

#include <string>

#include "reader/platform/application_type.h"

namespace {

void BM_QueryApplicationType(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    const auto type = tavro::QueryApplicationType(path);
    if (!type) {
      state.SkipWithError("the program's type could not be read");
      return;
    }
    benchmark::DoNotOptimize(type);
  }
}

BENCHMARK_CAPTURE(BM_QueryApplicationType, true_program, std::string("/bin/true"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryApplicationType, the_reader, std::string(TAVRO_PATH))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
