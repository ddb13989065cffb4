#include "reader/settings/option_checks.h"

#include "reader/platform/application_type.h"
#include "reader/platform/file_system.h"
#include "reader/platform/process.h"

namespace tavro {
namespace {

constexpr std::uint16_t kAppTypeFullScreen = 0x0001;

std::string ProgramOptions::*const kPathSettings[kPathFieldCount] = {
    &ProgramOptions::inboundPath,  &ProgramOptions::outboundPath, &ProgramOptions::zipCommand,
    &ProgramOptions::unzipCommand, &ProgramOptions::lzhCommand,   &ProgramOptions::arcCommand,
    &ProgramOptions::arjCommand,   &ProgramOptions::zooCommand,
};

bool IsDirectoryField(std::size_t field) {
  return field == kInboundField || field == kOutboundField;
}

}  // namespace

bool NamesProgram(const std::string& setting) {
  return setting.empty() || ParseProgramSetting(setting).has_value();
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool NamesDirectory(const std::string& path) { return path.empty() || DirectoryExists(path); }

std::string ProgramOptions::*PathSetting(PathField field) { return kPathSettings[field]; }

PathTexts CurrentPathTexts(const ProgramOptions& options) {
  PathTexts texts;
  for (std::size_t field = 0; field < kPathFieldCount; ++field) {
    texts[field] = options.*kPathSettings[field];
  }
  return texts;
}

PathCheck CheckPathTexts(const PathTexts& texts) {
  PathCheck check;
  const auto fail = [&check](PathProblem problem, std::size_t field) {
    check.problem = problem;
    check.field = static_cast<PathField>(field);
  };
  for (std::size_t field = kZooField; field >= kZipField; --field) {
    if (texts[field].size() > kPathSettingLimit) {
      fail(PathProblem::TooLong, field);
    } else if (!NamesProgram(texts[field])) {
      fail(PathProblem::NoProgram, field);
    }
  }
  for (std::size_t field : {kOutboundField, kInboundField}) {
    const std::string path = WithoutTrailingSlash(texts[field]);
    if (path.size() > kPathSettingLimit) {
      fail(PathProblem::TooLong, field);
    } else if (!NamesDirectory(path)) {
      fail(field == kOutboundField ? PathProblem::NoOutbound : PathProblem::NoInbound, field);
    }
  }
  return check;
}

void StorePathTexts(const PathTexts& texts, ProgramOptions& options) {
  for (std::size_t field = 0; field < kPathFieldCount; ++field) {
    const std::string text =
        IsDirectoryField(field) ? WithoutTrailingSlash(texts[field]) : texts[field];
    options.*kPathSettings[field] = text;
  }
}

std::optional<std::uint16_t> EditorApplicationType(const std::string& setting) {
  const std::optional<ProgramCommand> program = ParseProgramSetting(setting);
  if (!program) return std::nullopt;
  return QueryApplicationType(program->path);
}

SessionChoices EditorSessionChoices(std::optional<std::uint16_t> applicationType,
                                    std::optional<EditorSessionType> current) {
  SessionChoices choices;
  if (!applicationType || *applicationType == kAppTypeLibrary) return choices;
  choices.usable = true;
  choices.sessions.push_back(EditorSessionType::ByApplicationType);
  switch (*applicationType & 0xFF) {
    case kAppTypeFullScreen:
      choices.sessions.push_back(EditorSessionType::TerminalFullscreen);
      choices.selected = EditorSessionType::TerminalFullscreen;
      break;
    case kAppTypeWindowCompatible:
      choices.sessions.push_back(EditorSessionType::TerminalFullscreen);
      choices.sessions.push_back(EditorSessionType::TerminalWindowed);
      choices.selected = current == EditorSessionType::TerminalFullscreen ? EditorSessionType::TerminalFullscreen
                                                               : EditorSessionType::TerminalWindowed;
      break;
    case kAppTypeWindowApi:
      choices.sessions.push_back(EditorSessionType::Direct);
      choices.selected = EditorSessionType::Direct;
      break;
    default:
      break;
  }
  return choices;
}

WrapColumnCheck CheckWrapColumn(const std::string& text) {
  WrapColumnCheck check;
  if (text.empty()) {
    check.problem = WrapColumnProblem::NotANumber;
    return check;
  }
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      check.problem = WrapColumnProblem::NotANumber;
      return check;
    }
    // Past the range already: further digits cannot bring it back.
    if (value <= kHighestWrapColumn) value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < kLowestWrapColumn || value > kHighestWrapColumn) {
    check.problem = WrapColumnProblem::OutOfRange;
    return check;
  }
  check.column = static_cast<std::uint16_t>(value);
  return check;
}

}  // namespace tavro
