// The threads that identify and unpack packets. They run unarchivers, which
// may hang, so the windows never wait for them; shutdown stops them.
#pragma once

#include <functional>
#include <memory>

#include "reader/platform/process.h"

namespace tavro {

// Runs `work` on a thread of its own; `work` watches the stop signal it is
// given: the one every worker shares, or `own` when given, which its owner
// may raise alone and StopPacketWork raises too. False when the thread
// cannot be started.
bool StartWorker(std::function<void(const StopSignal& stop)> work,
                 std::shared_ptr<StopSignal> own = nullptr);

// Raises the stop signals (running unarchivers are killed), waits for every
// worker to end, then clears the shared signal for later work.
void StopPacketWork();

}  // namespace tavro
