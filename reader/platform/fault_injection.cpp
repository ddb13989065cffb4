#include "reader/platform/fault_injection.h"

#include <atomic>
#include <mutex>

namespace tavro {
namespace {

// The armed flag keeps the unarmed path to one load; the plan and its
// counts change under the mutex.
std::atomic<bool> armed{false};
std::mutex planMutex;
FaultPlan plan;
int calls = 0;
int injected = 0;

}  // namespace

void ArmFault(const FaultPlan& newPlan) {
  const std::lock_guard<std::mutex> lock(planMutex);
  plan = newPlan;
  calls = 0;
  injected = 0;
  armed = true;
}

void DisarmFault() {
  const std::lock_guard<std::mutex> lock(planMutex);
  armed = false;
}

int InjectedFaults() {
  const std::lock_guard<std::mutex> lock(planMutex);
  return injected;
}

int InjectedFault(SystemCall call) {
  if (!armed) return 0;
  const std::lock_guard<std::mutex> lock(planMutex);
  if (!armed || call != plan.call) return 0;
  ++calls;
  if (calls < plan.nth || (calls > plan.nth && !plan.lasting)) return 0;
  ++injected;
  return plan.error;
}

}  // namespace tavro
