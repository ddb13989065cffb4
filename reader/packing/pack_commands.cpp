#include "reader/packing/pack_commands.h"

#include "reader/platform/application_type.h"
#include "reader/unpack/archivers.h"

namespace tavro {
namespace {

constexpr ArchiverKind kPackingKinds[] = {ArchiverKind::Zip, ArchiverKind::Lzh, ArchiverKind::Arc};

std::optional<ProgramCommand> Packer(ArchiverKind kind, const ProgramOptions& options) {
  if (kind > ArchiverKind::Arc) return std::nullopt;
  return ParseProgramSetting(options.*(FindArchiver(kind)->packer));
}

}  // namespace

std::vector<PackingArchiver> PackingArchivers(const ProgramOptions& options) {
  std::vector<PackingArchiver> offered;
  for (const ArchiverKind kind : kPackingKinds) {
    const auto program = Packer(kind, options);
    if (!program) continue;
    const auto type = QueryApplicationType(program->path);
    if (type && *type != kAppTypeDos) {
      offered.push_back({kind, options.*(FindArchiver(kind)->packer)});
    }
  }
  return offered;
}

std::optional<ProgramCommand> PackCommand(ArchiverKind kind, const std::string& packetPath,
                                          const std::string& replyFile,
                                          const ProgramOptions& options) {
  auto command = Packer(kind, options);
  if (!command) return std::nullopt;
  command->arguments.insert(command->arguments.end(),
                            {kind == ArchiverKind::Zip ? "-m" : "m", packetPath, replyFile});
  return command;
}

}  // namespace tavro
