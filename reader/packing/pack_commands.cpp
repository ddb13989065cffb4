#include "reader/packing/pack_commands.h"

#include "reader/platform/application_type.h"
#include "reader/unpack/archivers.h"

namespace tavro {
namespace {

constexpr std::uint16_t kPackingKinds[] = {kArchiverZip, kArchiverLzh, kArchiverArc};

std::optional<ProgramCommand> Packer(std::uint16_t kind, const ProgramOptions& options) {
  if (kind > kArchiverArc) return std::nullopt;
  return ParseProgramSetting(options.*(FindArchiver(kind)->packer));
}

}  // namespace

std::vector<PackingArchiver> PackingArchivers(const ProgramOptions& options) {
  std::vector<PackingArchiver> offered;
  for (const std::uint16_t kind : kPackingKinds) {
    const auto program = Packer(kind, options);
    if (!program) continue;
    const auto type = QueryApplicationType(program->path);
    if (type && *type != kAppTypeDos) {
      offered.push_back({kind, options.*(FindArchiver(kind)->packer)});
    }
  }
  return offered;
}

std::optional<ProgramCommand> PackCommand(std::uint16_t kind, const std::string& packetPath,
                                          const std::string& replyFile,
                                          const ProgramOptions& options) {
  auto command = Packer(kind, options);
  if (!command) return std::nullopt;
  command->arguments.insert(command->arguments.end(),
                            {kind == kArchiverZip ? "-m" : "m", packetPath, replyFile});
  return command;
}

}  // namespace tavro
