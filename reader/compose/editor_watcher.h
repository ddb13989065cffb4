// Watches the editors of the open sessions and reports each one's end with
// its session id. One thread, started with the first editor, waits on the
// editors' process descriptors; it never sleeps for a set time.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "reader/compose/edit_session.h"
#include "reader/platform/process.h"

namespace tavro {

class EditorWatcher {
 public:
  // Called on the watcher's thread, once per editor, after it has ended and
  // been reaped, with its exit code (-1: ended by a signal); it must not
  // destroy the watcher.
  using EndedCallback = std::function<void(EditSessionId, int exitCode)>;

  explicit EditorWatcher(EndedCallback ended);
  // Stops the thread. Editors still open keep running: ending them would
  // lose whatever the user has not saved yet.
  ~EditorWatcher();
  EditorWatcher(const EditorWatcher&) = delete;
  EditorWatcher& operator=(const EditorWatcher&) = delete;

  // Takes the running editor of session `id`. False when it cannot be
  // watched (no process descriptor, no thread); the editor is ended then.
  bool Watch(EditSessionId id, Child editor);
  std::size_t Watching() const;

 private:
  struct Watched {
    EditSessionId id;
    Child editor;
  };
  void Run();

  const EndedCallback ended_;
  mutable std::mutex mutex_;
  std::vector<Watched> watched_;
  bool stopping_ = false;
  StopSignal wake_;  // raised when an editor is added and when stopping
  std::thread thread_;
};

}  // namespace tavro
