#include "reader/compose/editor_watcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <memory>
#include <signal.h>
#include <utility>

#include "reader/compose/editor_start.h"
#include "reader/compose/temporary_reply_file.h"
#include "tests/compose/editor_test_support.h"
#include "tests/support/scoped_env.h"

namespace tavro {
namespace {

using testsupport::EndedSessions;
using testsupport::Hold;
using testsupport::MakeScript;
using testsupport::MakeWaitingEditor;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// One session as the reader starts it: the file written, the editor started
// on it and handed to the watcher. A waiting editor's hold is made before
// the editor looks for it.
struct Session {
  EditSessionId id = 0;
  std::string file;
  pid_t pid = -1;
  std::unique_ptr<Hold> hold;
};

enum class Held { No, Yes };

// `sessionType` as the profile numbers it.
Session Start(EditorWatcher& watcher, const std::string& setting, unsigned sessionType,
              Held held = Held::No) {
  Session session;
  const TemporaryReplyFile file = CreateTemporaryReplyFile("quoted\n");
  EXPECT_EQ(file.result, TemporaryFileResult::Created);
  session.file = file.path;
  if (held == Held::Yes) session.hold = std::make_unique<Hold>(file.path);
  EditorStart start =
      StartEditor(setting, static_cast<EditorSessionType>(sessionType), file.path);
  EXPECT_TRUE(start.Started()) << setting << ": " << start.reason;
  session.id = NewEditSessionId();
  session.pid = start.editor.Pid();
  EXPECT_TRUE(watcher.Watch(session.id, std::move(start.editor)));
  return session;
}

class EditorWatcherTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv temp{"TEMP", dir.Path()};
  EndedSessions ended;
};

TEST_F(EditorWatcherTest, AnEditorThatWritesAndExitsEndsItsSession) {
  const std::string editor =
      MakeScript(dir, "append line", "printf 'written in the editor\\n' >> \"$1\"\n");
  EditorWatcher watcher([&](EditSessionId id, int) { ended.Add(id); });
  const Session session = Start(watcher, "'" + editor + "'", 3);
  EXPECT_EQ(ended.WaitFor(1), std::vector<EditSessionId>{session.id});
  EXPECT_EQ(watcher.Watching(), 0u);
  // The file stays for the reply to be stored from it.
  EXPECT_EQ(ReadFileBytes(session.file), "quoted\nwritten in the editor\n");
}

TEST_F(EditorWatcherTest, AnEditorThatExitsAtOnceUnchangedStillEndsItsSession) {
  EditorWatcher watcher([&](EditSessionId id, int) { ended.Add(id); });
  const Session session = Start(watcher, "true", 3);
  EXPECT_EQ(ended.WaitFor(1), std::vector<EditSessionId>{session.id});
  EXPECT_EQ(ReadFileBytes(session.file), "quoted\n");
}

// The session's end carries how its editor ended, for the reader to ask
// before storing the text of one that failed.
TEST_F(EditorWatcherTest, AnEditorsEndCarriesItsExitCode) {
  const std::pair<const char*, int> cases[] = {
      {"exit 0\n", 0}, {"exit 3\n", 3}, {"kill -KILL $$\n", -1}};
  for (const auto& [body, code] : cases) {
    std::atomic<int> seen{-2};
    EndedSessions ends;
    EditorWatcher watcher([&](EditSessionId id, int exitCode) {
      seen = exitCode;
      ends.Add(id);
    });
    const Session session = Start(watcher, "'" + MakeScript(dir, "ends", body) + "'", 3);
    EXPECT_EQ(ends.WaitFor(1), std::vector<EditSessionId>{session.id}) << body;
    EXPECT_EQ(seen, code) << body;
  }
}

TEST_F(EditorWatcherTest, SessionsEndWhenTheirEditorsDoInWhateverOrder) {
  const std::string editor = "'" + MakeWaitingEditor(dir) + "'";
  EditorWatcher watcher([&](EditSessionId id, int) { ended.Add(id); });
  const Session first = Start(watcher, editor, 3, Held::Yes);
  const Session second = Start(watcher, editor, 3, Held::Yes);
  EXPECT_EQ(watcher.Watching(), 2u);
  EXPECT_TRUE(ended.Now().empty());

  second.hold->Release("second");
  EXPECT_EQ(ended.WaitFor(1), std::vector<EditSessionId>{second.id});
  EXPECT_EQ(watcher.Watching(), 1u);
  first.hold->Release("first");
  EXPECT_EQ(ended.WaitFor(2), (std::vector<EditSessionId>{second.id, first.id}));
  EXPECT_EQ(ReadFileBytes(first.file), "quoted\nfirst\n");
  EXPECT_EQ(ReadFileBytes(second.file), "quoted\nsecond\n");

  // The thread that watched them takes the next one as well.
  const Session third = Start(watcher, "true", 3);
  EXPECT_EQ(ended.WaitFor(3), (std::vector<EditSessionId>{second.id, first.id, third.id}));
}

TEST_F(EditorWatcherTest, ATextModeEditorRunsInTheTerminalAndEndsWithIt) {
  // A terminal that notes how it was called and runs what follows its -e.
  const std::string terminal = MakeScript(dir, "xterm",
                                          "printf '%s\\n' \"$@\" > \"$0.called\"\n"
                                          "while [ \"$1\" != -e ]; do shift; done\n"
                                          "shift\nexec \"$@\"\n");
  ScopedEnv terminalVariable("TERMINAL", terminal);
  const std::string editor = MakeScript(dir, "append", "printf 'typed\\n' >> \"$1\"\n");
  EditorWatcher watcher([&](EditSessionId id, int) { ended.Add(id); });
  const Session session = Start(watcher, editor, 0);
  EXPECT_EQ(ended.WaitFor(1), std::vector<EditSessionId>{session.id});
  EXPECT_EQ(ReadFileBytes(session.file), "quoted\ntyped\n");
  EXPECT_EQ(ReadFileBytes(terminal + ".called"),
            "-T\nTAVRO Edit Session\n-e\n" + editor + "\n" + session.file + "\n");
}

TEST_F(EditorWatcherTest, ShutdownStopsWatchingAndLeavesTheEditorOpen) {
  const std::string editor = "'" + MakeWaitingEditor(dir) + "'";
  Session session;
  {
    EditorWatcher watcher([&](EditSessionId id, int) { ended.Add(id); });
    session = Start(watcher, editor, 3, Held::Yes);
  }
  EXPECT_TRUE(ended.Now().empty());
  ASSERT_GT(session.pid, 0);
  EXPECT_EQ(kill(session.pid, 0), 0);
  session.hold->Release("saved after all");
  int status = 0;
  ASSERT_EQ(waitpid(session.pid, &status, 0), session.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFileBytes(session.file), "quoted\nsaved after all\n");
}

TEST_F(EditorWatcherTest, AnEditorThatDidNotStartIsNotWatched) {
  EditorWatcher watcher([&](EditSessionId id, int) { ended.Add(id); });
  EXPECT_FALSE(watcher.Watch(NewEditSessionId(), Child()));
  EXPECT_EQ(watcher.Watching(), 0u);
}

}  // namespace
}  // namespace tavro
