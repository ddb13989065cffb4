#include "reader/platform/fault_injection.h"

#include <atomic>
#include <mutex>

namespace tavro {
namespace {

struct ArmedPlan {
  FaultPlan plan;
  bool used = false;
  int calls = 0;
  int injected = 0;
};

// The armed flag keeps the unarmed path to one load; the plans and their
// counts change under the mutex.
std::atomic<bool> armed{false};
std::mutex planMutex;
ArmedPlan plans[2];

}  // namespace

void ArmFault(const FaultPlan& plan) {
  const std::lock_guard<std::mutex> lock(planMutex);
  plans[0] = {plan, true, 0, 0};
  plans[1] = {};
  armed = true;
}

void ArmFault(const FaultPlan& plan, const FaultPlan& second) {
  const std::lock_guard<std::mutex> lock(planMutex);
  plans[0] = {plan, true, 0, 0};
  plans[1] = {second, true, 0, 0};
  armed = true;
}

void DisarmFault() {
  const std::lock_guard<std::mutex> lock(planMutex);
  armed = false;
}

int InjectedFaults() {
  const std::lock_guard<std::mutex> lock(planMutex);
  return plans[0].injected + plans[1].injected;
}

int InjectedFaults(int plan) {
  const std::lock_guard<std::mutex> lock(planMutex);
  return plan == 0 || plan == 1 ? plans[plan].injected : 0;
}

int InjectedFault(SystemCall call, bool* first) {
  if (!armed) return 0;
  const std::lock_guard<std::mutex> lock(planMutex);
  if (!armed) return 0;
  for (ArmedPlan& armedPlan : plans) {
    const FaultPlan& plan = armedPlan.plan;
    if (!armedPlan.used || call != plan.call) continue;
    // The second plan counts from the first one's failure on.
    if (&armedPlan == &plans[1] && plans[0].injected == 0) continue;
    const int calls = ++armedPlan.calls;
    if (calls < plan.nth || (calls > plan.nth && !plan.lasting)) continue;
    ++armedPlan.injected;
    if (first) *first = calls == plan.nth;
    return plan.error;
  }
  return 0;
}

}  // namespace tavro
