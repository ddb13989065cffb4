// Failures from the system on request: the platform layer asks here before
// each call that changes stored files or starts a program, and a test may
// arm plans that make the Nth such call fail with an errno of its choice.
// Nothing is armed outside tests, and then every call goes through.
#pragma once

namespace tavro {

enum class SystemCall {
  Write,         // write and pwrite of a File
  Rename,        // rename of MoveFile and ReplaceFileContents
  Sync,          // fsync of a File
  Spawn,         // the start of a Child
  SetAttribute,  // fsetxattr of WriteAttribute
  Create,        // open of a File with O_CREAT
  Truncate,      // ftruncate of a File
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

// Replaces whatever plans were armed and starts counting afresh. A second
// plan counts its calls from the first plan's first failure on (a failure,
// then another while it is undone); for a call both name, the first plan
// is asked first.
void ArmFault(const FaultPlan& plan);
void ArmFault(const FaultPlan& plan, const FaultPlan& second);
void DisarmFault();
// How many calls have been made to fail since ArmFault: by both plans, or
// by the first (0) or the second (1) alone.
int InjectedFaults();
int InjectedFaults(int plan);

// Asked before each call of that kind: 0 lets it run, else it is to fail
// with the errno returned. `first`, when given, tells whether this is the
// plan's Nth call itself rather than a later one. Safe from any thread.
int InjectedFault(SystemCall call, bool* first = nullptr);

}  // namespace tavro
