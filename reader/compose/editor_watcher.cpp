#include "reader/compose/editor_watcher.h"

#include <algorithm>
#include <poll.h>
#include <system_error>

namespace tavro {

EditorWatcher::EditorWatcher(EndedCallback ended) : ended_(std::move(ended)) {}

EditorWatcher::~EditorWatcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.Raise();
  if (thread_.joinable()) thread_.join();
  for (Watched& watched : watched_) watched.editor.Detach();
}

bool EditorWatcher::Watch(EditSessionId id, Child editor) {
  if (!editor.Running() || editor.ProcessDescriptor() < 0 || wake_.Descriptor() < 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&EditorWatcher::Run, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  watched_.push_back({id, std::move(editor)});
  wake_.Raise();
  return true;
}

std::size_t EditorWatcher::Watching() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return watched_.size();
}

void EditorWatcher::Run() {
  std::vector<pollfd> entries;
  std::vector<EditSessionId> ids;
  for (;;) {
    // Cleared before the list is read: an editor added after this raises
    // the signal again and the poll below returns at once.
    wake_.Clear();
    entries.clear();
    ids.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      for (const Watched& watched : watched_) {
        entries.push_back({watched.editor.ProcessDescriptor(), POLLIN, 0});
        ids.push_back(watched.id);
      }
    }
    entries.push_back({wake_.Descriptor(), POLLIN, 0});
    if (poll(entries.data(), entries.size(), -1) <= 0) continue;  // interrupted
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (entries[i].revents == 0) continue;
      Child ended;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = std::find_if(watched_.begin(), watched_.end(),
                                        [&](const Watched& w) { return w.id == ids[i]; });
        if (found == watched_.end()) continue;
        ended = std::move(found->editor);
        watched_.erase(found);
      }
      ended.Wait(0);  // reaps it: a process descriptor is readable once its process has ended
      ended_(ids[i], ended.ExitCode());
    }
  }
}

}  // namespace tavro
