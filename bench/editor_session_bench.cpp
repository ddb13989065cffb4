// Starting a reply's editor: the temporary file written with a 10 KB
// starting text, the editor found, its type read, the terminal found when
// it needs one, and the child spawned. The editor is `true`, so what is
// measured ends where the editor's own start-up begins.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdlib.h>
#include <string>

#include "reader/compose/editor_start.h"
#include "reader/compose/temporary_reply_file.h"
#include "reader/platform/file_system.h"
#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "tests/support/temp_dir.h"

namespace {

// An attribution and quoted lines with box characters, about 10 KB.
std::string StartingText() {
  std::string text = "In a message to ALL <01-02-93 12:34>, JOHN DOE writes:\n\n";
  while (text.size() < 10 * 1024) {
    text +=
        " JD> \xDA\xC4\xC4 the quick brown fox jumps over the lazy dog, then back \xC4\xC4\xBF\n";
  }
  return text;
}

void BM_StartReplyToEditorSpawned(benchmark::State& state) {
  const auto sessionType = static_cast<tavro::EditorSessionType>(state.range(0));
  const tavro::testsupport::TempDir dir;
  const std::string editor = tavro::FindProgram("true");
  if (dir.Path().empty() || editor.empty()) std::abort();
  setenv("TEMP", dir.Path().c_str(), 1);
  setenv("TERMINAL", editor.c_str(), 1);  // a terminal that runs nothing
  const std::string text = StartingText();
  for (auto _ : state) {
    const tavro::TemporaryReplyFile file = tavro::CreateTemporaryReplyFile(text);
    tavro::EditorStart start = tavro::StartEditor(editor, sessionType, file.path);
    if (!start.Started()) std::abort();
    state.PauseTiming();
    start.editor.Wait();
    tavro::DeleteFile(file.path);
    state.ResumeTiming();
  }
  state.SetLabel(sessionType == tavro::EditorSessionType::Direct
                     ? "editor run directly"
                     : "text-mode editor in a terminal");
}
BENCHMARK(BM_StartReplyToEditorSpawned)
    ->Arg(static_cast<std::int64_t>(tavro::EditorSessionType::ByApplicationType))
    ->Arg(static_cast<std::int64_t>(tavro::EditorSessionType::Direct))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
