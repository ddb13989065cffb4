#include "reader/unpack/archivers.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <strings.h>

#include "reader/files/control_file.h"
#include "reader/files/tags.h"
#include "reader/platform/application_type.h"
#include "reader/platform/directory_tree.h"
#include "reader/platform/file_system.h"
#include "reader/unpack/unzip_exit_codes.h"

namespace tavro {
namespace {

const ArchiverEntry kArchivers[] = {
    {ArchiverKind::Zip, "ZIP", &ProgramOptions::zipCommand, &ProgramOptions::unzipCommand},
    {ArchiverKind::Lzh, "LZH", &ProgramOptions::lzhCommand, &ProgramOptions::lzhCommand},
    {ArchiverKind::Arc, "ARC", &ProgramOptions::arcCommand, &ProgramOptions::arcCommand},
    {ArchiverKind::Arj, "ARJ", &ProgramOptions::arjCommand, nullptr},
    {ArchiverKind::Zoo, "ZOO", &ProgramOptions::zooCommand, nullptr},
};

// The unpacking program of the kind with its own options, or nullopt.
std::optional<ProgramCommand> Unpacker(ArchiverKind kind, const ProgramOptions& options) {
  const ArchiverEntry* entry = FindArchiver(kind);
  if (!entry || !entry->unpacker) return std::nullopt;
  return ParseProgramSetting(options.*(entry->unpacker));
}

// lha's "x" extracting below `directory` ("w="), overwriting without asking
// ("f"). It refuses names that climb out with "..", and writes absolute names
// below the directory too.
std::string LzhExtractInto(const std::string& directory) { return "xfw=" + directory; }

// lha and arc match member names as given; these are the ways packets spell it.
const char* const kControlDatSpellings[] = {"Control.Dat", "CONTROL.DAT", "control.dat"};

std::string WithSeparator(const std::string& directory) {
  return !directory.empty() && directory.back() == '/' ? directory : directory + "/";
}

}  // namespace

const ArchiverEntry* FindArchiver(ArchiverKind kind) {
  for (const ArchiverEntry& entry : kArchivers) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

ArchiverKind DetectArchiver(const std::string& path) {
  unsigned char b[4];
  const File file = File::Open(path, OpenMode::Read);
  if (!file || file.ReadAt(0, b, sizeof b) != static_cast<long long>(sizeof b)) {
    return ArchiverKind::Unreadable;
  }
  if (b[0] == 0x1A) return ArchiverKind::Arc;
  if (b[0] == 'P' && b[1] == 'K') return ArchiverKind::Zip;
  if (b[2] == '-' && b[3] == 'l') return ArchiverKind::Lzh;
  if (b[0] == 0x60 && b[1] == 0xEA) return ArchiverKind::Arj;
  if (b[0] == 'Z' && b[1] == 'O') return ArchiverKind::Zoo;
  return ArchiverKind::Unknown;
}

const char* ArchiverName(ArchiverKind kind) {
  const ArchiverEntry* entry = FindArchiver(kind);
  return entry ? entry->name : "Unknown";
}

ArchiverKind ArchiverFromName(const std::string& text) {
  for (ArchiverKind kind :
       {ArchiverKind::Zip, ArchiverKind::Lzh, ArchiverKind::Arc, ArchiverKind::Arj}) {
    if (strcasecmp(text.c_str(), ArchiverName(kind)) == 0) return kind;
  }
  return ArchiverKind::Unknown;
}

ArchiverKind TaggedArchiver(const std::string& packetPath) {
  int error = 0;
  if (const auto tag = GetTag(packetPath, kTagArchiver, error, 64)) return ArchiverFromName(*tag);
  const ArchiverKind kind = DetectArchiver(packetPath);
  SetTag(packetPath, kTagArchiver, 0, ArchiverName(kind));
  return kind;
}

bool IsUnarchiverUsable(ArchiverKind kind, const ProgramOptions& options) {
  const auto program = Unpacker(kind, options);
  if (!program) return false;
  const auto type = QueryApplicationType(program->path);
  return type && *type != kAppTypeDos;
}

bool PacketArchiver(const std::string& packetPath, ArchiverKind& kind,
                    const ProgramOptions& options) {
  kind = TaggedArchiver(packetPath);
  return IsUnarchiverUsable(kind, options);
}

std::optional<ProgramCommand> ControlDatCommand(ArchiverKind kind, const std::string& packetPath,
                                                const std::string& targetDirectory,
                                                const ProgramOptions& options) {
  auto command = Unpacker(kind, options);
  if (!command) return std::nullopt;
  auto& a = command->arguments;
  switch (kind) {
    case ArchiverKind::Zip:  // Info-ZIP's -C matches CONTROL.DAT too
      a.insert(a.end(), {"-oC", packetPath, WithSeparator(targetDirectory), "Control.Dat"});
      break;
    case ArchiverKind::Lzh:
      a.insert(a.end(), {LzhExtractInto(targetDirectory), packetPath});
      a.insert(a.end(), std::begin(kControlDatSpellings), std::end(kControlDatSpellings));
      break;
    default:
      a.insert(a.end(), {"xo", packetPath});
      for (const char* name : kControlDatSpellings) a.push_back(JoinPath(targetDirectory, name));
      break;
  }
  return command;
}

std::optional<ProgramCommand> UnpackCommand(ArchiverKind kind, const std::string& inboundDirectory,
                                            const std::string& packetFileName,
                                            const std::string& targetDirectory,
                                            const ProgramOptions& options) {
  auto command = Unpacker(kind, options);
  if (!command) return std::nullopt;
  const std::string packet = PacketPath(inboundDirectory, packetFileName);
  auto& a = command->arguments;
  switch (kind) {
    case ArchiverKind::Zip:  // "*": Info-ZIP's "*.*" would leave out HELLO, NEWS, ...
      a.insert(a.end(), {"-oC", packet, WithSeparator(targetDirectory), "*"});
      break;
    case ArchiverKind::Lzh:
      a.insert(a.end(), {LzhExtractInto(targetDirectory), packet});
      break;
    default:  // arc writes into the directory of the name given ("*.*" takes
              // names without a dot too) and refuses archives holding a "/" name
      a.insert(a.end(), {"xo", packet, JoinPath(targetDirectory, "*.*")});
      break;
  }
  return command;
}

std::string PacketPath(const std::string& inboundDirectory, const std::string& fileName) {
  if (inboundDirectory.empty()) return JoinPath(".", fileName);
  const std::string path = JoinPath(inboundDirectory, fileName);
  return path[0] == '-' ? "./" + path : path;
}

RunOutcome RunArchiver(const ProgramCommand& command, const std::string& targetDirectory,
                       int timeLimitMilliseconds, const StopSignal* stop,
                       const UnpackLimits* limits, PacketVerdict* refusal, ProgramEnd* end,
                       const UnpackRoom* room) {
  SpawnOptions spawn;
  spawn.quiet = true;  // nobody answers an unarchiver's questions
  spawn.endsWithStarter = true;
  if (room) {
    spawn.writesOnlyBeneath = room->Path();
    spawn.temporaryDirectory = room->Temporary();
  }
  Child child = Child::Start(command.path, command.arguments, spawn);
  if (!child.Started()) {
    if (end) *end = ProgramEnd{-1, 0, child.Error()};
    return RunOutcome::NotStarted;
  }
  const auto fits = [&] {
    return !limits || CheckTree(targetDirectory, *limits).check == PacketCheck::Fits;
  };
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeLimitMilliseconds);
  RunOutcome outcome = RunOutcome::Ended;
  for (;;) {
    int wait = limits ? kWatchMilliseconds : timeLimitMilliseconds;
    if (timeLimitMilliseconds != kNoTimeLimit) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      const int remaining = static_cast<int>(std::max<long long>(left.count(), 0));
      wait = wait == kNoTimeLimit ? remaining : std::min(wait, remaining);
    }
    const WaitResult result = child.Wait(wait, stop);
    if (result == WaitResult::Ended) {
      if (!fits()) {
        outcome = RunOutcome::OverLimit;
      } else if (const auto refused = UnzipRefusal(command.path, child.ExitCode())) {
        outcome = RunOutcome::Refused;
        if (refusal) *refusal = PacketVerdict{*refused, 0, 0, std::string()};
      }
      break;
    }
    if (result == WaitResult::Stopped ||
        (timeLimitMilliseconds != kNoTimeLimit && Clock::now() >= deadline)) {
      outcome = RunOutcome::Cut;
      break;
    }
    if (!fits()) {
      outcome = RunOutcome::OverLimit;
      break;
    }
  }
  child.Kill();  // nothing when it has ended
  if (end) *end = ProgramEnd{child.ExitCode(), child.TermSignal(), 0};
  // A link out of the directory refuses a packet that unpacked otherwise:
  // it is the packet's doing, and names what the reader must not touch.
  const std::vector<std::string> outside = RemoveSymbolicLinks(targetDirectory);
  RestrictTreeToOwner(targetDirectory);
  if (!outside.empty() && outcome == RunOutcome::Ended) {
    outcome = RunOutcome::Refused;
    if (refusal) *refusal = PacketVerdict{PacketCheck::LinkOutside, 0, 0, outside.front()};
  }
  return outcome;
}

}  // namespace tavro
