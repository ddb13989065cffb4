// What the options dialogs check before they change the settings: the
// lengths the profile keeps, directories and programs that must exist, the
// editor's program type and the session types it allows, and the wrap
// column. No windows here; the dialogs show the results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/settings/program_options.h"

namespace tavro {

// Longest text, in bytes, of a path or program setting and of the
// attribution template.
constexpr std::size_t kPathSettingLimit = 260;
constexpr std::size_t kAttributionLimit = 80;

constexpr std::uint16_t kLowestWrapColumn = 60;
constexpr std::uint16_t kHighestWrapColumn = 79;

// A program setting (program and its own options) that names a program
// found as the archivers and the editor find theirs; an empty one passes.
bool NamesProgram(const std::string& setting);

// A directory setting without its trailing "/" ("/" itself stays).
std::string WithoutTrailingSlash(std::string path);
// An existing directory, the name ignoring case as every open does; an
// empty setting is the current directory and passes.
bool NamesDirectory(const std::string& path);

// The fields of the paths dialog, in the order it shows them.
enum PathField : std::size_t {
  kInboundField,
  kOutboundField,
  kZipField,
  kUnzipField,
  kLzhField,
  kArcField,
  kArjField,
  kZooField,
  kPathFieldCount
};
using PathTexts = std::array<std::string, kPathFieldCount>;
// The setting each field shows.
std::string ProgramOptions::*PathSetting(PathField field);
PathTexts CurrentPathTexts(const ProgramOptions& options);

enum class PathProblem { None, TooLong, NoProgram, NoOutbound, NoInbound };
struct PathCheck {
  PathProblem problem = PathProblem::None;
  PathField field = kInboundField;  // the field that failed
};
// Checks the archiver fields from "Zoo:" up to "Zip:", then the outbound
// and the inbound directory; the last failure found is the one reported.
PathCheck CheckPathTexts(const PathTexts& texts);
// Stores the fields into their settings, the directories without their
// trailing "/".
void StorePathTexts(const PathTexts& texts, ProgramOptions& options);

// The application type of the editor setting's program; none when the
// setting names no program or the type cannot be told.
std::optional<std::uint16_t> EditorApplicationType(const std::string& setting);

struct SessionChoices {
  bool usable = false;                  // false: the list and OK are disabled
  std::vector<EditorSessionType> sessions;  // the session types offered, Default first
  EditorSessionType selected = EditorSessionType::ByApplicationType;
};
// What the editor dialog offers for a program of `applicationType` (none:
// not examinable), choosing `current` where the type allows it.
SessionChoices EditorSessionChoices(std::optional<std::uint16_t> applicationType,
                                    std::optional<EditorSessionType> current);

enum class WrapColumnProblem { None, NotANumber, OutOfRange };
struct WrapColumnCheck {
  WrapColumnProblem problem = WrapColumnProblem::None;
  std::uint16_t column = 0;  // when there is no problem
};
// The digits of the wrap column field.
WrapColumnCheck CheckWrapColumn(const std::string& text);

}  // namespace tavro
