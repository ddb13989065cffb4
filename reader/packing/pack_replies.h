// Packing a BBS's stored replies into its REP packet, off the windows'
// thread. Nothing is lost whatever fails, a crash included: the new packet
// is made beside an existing one, which stays as it is until the new one
// has been checked and takes its place, and the reply file and its index
// stay until then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "reader/platform/file_system.h"
#include "reader/platform/process.h"
#include "reader/settings/program_options.h"
#include "reader/unpack/archivers.h"

namespace tavro {

struct PackRequest {
  std::string directory;     // the BBS directory
  std::string bbsId;         // the id of its Control.Dat
  std::string outboundPath;  // as given; empty: the current directory
  ArchiverKind kind =
      ArchiverKind::Zip;  // the archiver: ArchiverKind::Zip, ArchiverKind::Lzh or ArchiverKind::Arc
  bool append = true;        // an existing packet: merged (true) or replaced
};

enum class PackResult {
  Packed,
  NoReplies,            // no reply file, or one without a reply
  ArchiverMissing,      // the kind's setting names no program
  MergeFailed,          // the existing packet could not be read into the new one
  StagingFailed,        // the work directory or the archiver's copy could not be made
  PacketNotStored,      // the new packet (with its summary) could not be synced or put in place
  OutboundNotWritable,  // no new packet can be made in the outbound directory: `problem`
  ArchiverNotStarted,   // `problem` names the program and why
  ArchiverFailed,       // it was killed, stopped, or ended with a code other than 0: `archiver`
  PacketNotMade,        // it ended well, but no sound packet holds the reply file
  RepliesKept,          // the reply file or its index could not be removed
  RepliesChanged,       // a reply was stored or deleted while the archiver ran: nothing is packed
};

struct PackOutcome {
  std::string bbsId;
  PackResult result = PackResult::NoReplies;
  std::size_t replies = 0;  // entries of the packet's reply summary
  std::string packet;       // the REP packet in the outbound directory, once known
  FileError problem;        // the file or program a failure was on, and the system's reason
  ProgramEnd archiver;      // how the archiver ended, once it was started
};

// Builds the packet in the outbound directory: merges an existing one
// first when asked (its replies after the new ones), runs the archiver in
// the BBS's work directory on a copy of the reply file, making the packet
// under a new name beside the old one, and awaits it. Success is judged
// on the result: the archiver ended with 0, took the file, and the packet
// is one of its kind (a zip must list the reply file at its full size).
// Then the packet gets its reply summary and is synced, Replies.NDX moves
// into the work directory (from then on the packing counts as done), the
// packet is renamed over the old one, and the packed replies leave the BBS
// (RemovePackedReplies). Any failure leaves the old packet, the reply file
// and its index as they were.
PackOutcome PackReplies(const PackRequest& request, const ProgramOptions& options,
                        const StopSignal& stop);

// What RecoverPacking found.
enum class PackingFinding {
  None,        // no packing was cut off
  Undone,      // one was cut off before it was done: the replies are still stored
  Finished,    // one was cut off after: the packet holds the replies, and they left the BBS
  Unfinished,  // one was cut off, and a file could not be moved or deleted; tried at next start
};
// At the reader's start, before anything packs: a packing of the BBS in
// `directory` that a crash cut off is undone or finished, as its work
// directory shows (see PackReplies).
PackingFinding RecoverPacking(const std::string& directory, const std::string& bbsId,
                              const std::string& outboundPath);

// Called once per request: on the packing thread, or on the caller's when
// that thread cannot be started (ArchiverNotStarted).
using PackReport = std::function<void(const PackOutcome&)>;
// PackReplies on a worker thread, with the settings as they are now; the
// reader's shutdown stops it (the archiver is killed; nothing is lost).
bool StartPacking(const PackRequest& request, const PackReport& report);

}  // namespace tavro
