// The threads that identify and unpack packets. They run unarchivers, which
// may hang, so the windows never wait for them; shutdown stops them.
#pragma once

#include <functional>

#include "reader/platform/process.h"

namespace tavro {

// Runs `work` on a thread of its own; `work` watches the stop signal it is
// given. False when the thread cannot be started.
bool StartWorker(std::function<void(const StopSignal& stop)> work);

// Raises the stop signal (running unarchivers are killed), waits for every
// worker to end, then clears the signal for later work.
void StopPacketWork();

}  // namespace tavro
