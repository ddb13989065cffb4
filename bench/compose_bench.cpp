// The line formatter over a quoted message of 60 000 bytes: prose lines of
// varied length with paragraphs, a quote prefix, at the default wrap column.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "reader/compose/line_formatter.h"

namespace {

constexpr std::size_t kTextSize = 60000;

std::string QuotedText() {
  std::mt19937 random(2024);
  std::string text;
  std::size_t lineLength = 0;
  while (text.size() < kTextSize) {
    const std::size_t word = 1 + random() % 10;
    text.append(word, static_cast<char>('a' + random() % 26));
    lineLength += word + 1;
    if (random() % 40 == 0) {
      text += "\n\n";  // a paragraph
      lineLength = 0;
    } else if (lineLength > 55 + random() % 20) {
      text += '\n';
      lineLength = 0;
    } else {
      text += random() % 15 == 0 ? '-' : ' ';
    }
  }
  text.resize(kTextSize);
  return text;
}

void BM_FormatLines(benchmark::State& state) {
  const std::string text = QuotedText();
  std::string out;
  out.reserve(2 * kTextSize);
  for (auto _ : state) {
    out.clear();
    tavro::FormatLines(
        text, 78, [&out](char c) { out += c; }, " JS> ");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormatLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
