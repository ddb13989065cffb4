#include "reader/compose/editor_processes.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// The parent of process `pid`, from the field after its name in
// /proc/<pid>/stat; the name is in parentheses and may hold any character,
// so the fields start after the last ")". -1 when it cannot be read.
pid_t ParentOf(const std::string& pid) {
  const File stat = File::Open("/proc/" + pid + "/stat", OpenMode::Read);
  char buffer[512];
  const long long n = stat ? stat.ReadAt(0, buffer, sizeof buffer - 1) : -1;
  if (n <= 0) return -1;
  const std::string_view text(buffer, static_cast<std::size_t>(n));
  const auto close = text.rfind(')');
  // ") S 1234": the state, then the parent.
  if (close == std::string_view::npos || close + 4 >= text.size()) return -1;
  long parent = 0;
  for (std::size_t i = close + 4; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    parent = parent * 10 + (text[i] - '0');
    if (parent > 0x7FFFFFFF) return -1;
  }
  return static_cast<pid_t>(parent);
}

bool IsNumber(const std::string& name) {
  return !name.empty() && name.size() < 10 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (parent, process)
  bool rootSeen = false;
  for (const std::string& name : FindEntries("/proc", "*", FindKind::Directories)) {
    if (!IsNumber(name)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    rootSeen = rootSeen || pid == root;
    const pid_t parent = ParentOf(name);
    if (parent > 0) parents.emplace_back(parent, pid);
  }
  std::vector<pid_t> tree;
  if (!rootSeen) return tree;
  std::sort(parents.begin(), parents.end());
  tree.push_back(root);
  // A process is added once at most, even should reused ids make the
  // entries read one after the other form a loop.
  std::unordered_set<pid_t> added{root};
  for (std::size_t next = 0; next < tree.size(); ++next) {
    auto children =
        std::equal_range(parents.begin(), parents.end(), std::make_pair(tree[next], 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = children.first; it != children.second; ++it) {
      if (added.insert(it->second).second) tree.push_back(it->second);
    }
  }
  return tree;
}

}  // namespace tavro
