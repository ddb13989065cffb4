// The processes of an editor session: the child the reader started and all
// it started in turn, so that the window showing the editor can be found
// by the process that owns it.
#pragma once

#include <sys/types.h>

#include <vector>

namespace tavro {

// `root` first, then its descendants, parents before their children; empty
// when `root` does not exist. Read from /proc, so a process that starts or
// ends meanwhile may or may not be in it.
std::vector<pid_t> ProcessTree(pid_t root);

}  // namespace tavro
