// Failures from the system on request: the platform layer asks here before
// each call that changes stored files or starts a program, and a test may
// arm a plan that makes the Nth such call fail with an errno of its choice.
// Nothing is armed outside tests, and then every call goes through.
#pragma once

namespace tavro {

enum class SystemCall {
  Write,         // write and pwrite of a File
  Rename,        // rename of MoveFile and ReplaceFileContents
  Sync,          // fsync of a File
  Spawn,         // posix_spawn of Child::Start
  SetAttribute,  // fsetxattr of WriteAttribute
};

struct FaultPlan {
  SystemCall call = SystemCall::Write;
  int nth = 1;           // the call that fails, counting calls of `call` from 1 after arming
  int error = 0;         // the errno it fails with
  bool lasting = false;  // every later call of `call` fails as well
};

// A Write plan with ENOSPC is a full disk: from the Nth write on, bytes a
// file already has are still overwritten, the Nth puts down half of what it
// would add (the last free blocks), and any later one adds nothing.

// Replaces whatever plan was armed and starts counting afresh.
void ArmFault(const FaultPlan& plan);
void DisarmFault();
// How many calls have been made to fail since ArmFault.
int InjectedFaults();

// Asked before each call of that kind: 0 lets it run, else it is to fail
// with the errno returned. Safe from any thread.
int InjectedFault(SystemCall call);

}  // namespace tavro
