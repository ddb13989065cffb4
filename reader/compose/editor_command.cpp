#include "reader/compose/editor_command.h"

#include <algorithm>
#include <array>

#include "reader/platform/application_type.h"
#include "reader/settings/program_options.h"

namespace tavro {
namespace {

using Options = std::array<std::string_view, 2>;

struct EditorRule {
  std::string_view name;
  std::string_view waitOption;  // added unless one of `spellings` is given
  Options spellings;
  Options noWaitOptions;  // removed: they make the editor return at once
  bool windowSystem;      // runs directly under type 0, even when it is a script
};

constexpr EditorRule kEditorRules[] = {
    {"gvim", "-f", {"-f", "--nofork"}, {}, true},
    {"gview", "-f", {"-f", "--nofork"}, {}, true},
    {"code", "--wait", {"--wait", "-w"}, {}, true},
    {"codium", "--wait", {"--wait", "-w"}, {}, true},
    {"kate", "--block", {"--block", "-b"}, {}, true},
    {"gedit", "--wait", {"--wait", "-w"}, {}, true},
    {"subl", "--wait", {"--wait", "-w"}, {}, true},
    {"emacsclient", {}, {}, {"-n", "--no-wait"}, false},
};

// How a terminal emulator takes the command it runs.
enum class RunForm {
  DashE,       // "-e" and the command's words
  DashX,       // "-x" and the command's words
  DoubleDash,  // "--" and the command's words
  Words,       // the command's words after the options
};

struct TerminalRule {
  std::string_view name;
  std::string_view waitOption;  // added unless one of `spellings` is given
  Options spellings;
  Options forkingOptions;  // the wait option is needed only with one of these; none: always
  std::string_view titleOption;
  RunForm form;
};

// Terminals that are not listed get "-e", as x-terminal-emulator takes it.
constexpr TerminalRule kTerminalRules[] = {
    {"xterm", {}, {}, {}, "-T", RunForm::DashE},
    {"uxterm", {}, {}, {}, "-T", RunForm::DashE},
    {"x-terminal-emulator", {}, {}, {}, "-T", RunForm::DashE},
    {"alacritty", {}, {}, {}, "--title", RunForm::DashE},
    {"gnome-terminal", "--wait", {"--wait"}, {}, {}, RunForm::DoubleDash},
    {"mate-terminal", "--disable-factory", {"--disable-factory"}, {}, "--title", RunForm::DashX},
    {"xfce4-terminal", "--disable-server", {"--disable-server"}, {}, "--title", RunForm::DashX},
    {"konsole", "--nofork", {"--nofork"}, {}, {}, RunForm::DashE},
    {"terminator", "--no-dbus", {"--no-dbus", "-u"}, {}, "--title", RunForm::DashX},
    {"kitty",
     "--wait-for-single-instance-window-close",
     {"--wait-for-single-instance-window-close"},
     {"--single-instance", "-1"},
     "--title",
     RunForm::Words},
    {"foot", {}, {}, {}, "--title", RunForm::Words},
    {"footclient", {}, {}, {}, "--title", RunForm::Words},
};

template <typename Rule, std::size_t N>
const Rule* FindRule(const Rule (&rules)[N], std::string_view name) {
  for (const Rule& rule : rules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// The name of the program a command's words run.
std::string_view CommandName(const std::vector<std::string>& words) {
  return words.empty() ? std::string_view() : ProgramName(words.front());
}

// Options of a setting: its words after the program.
bool HoldsAny(const std::vector<std::string>& words, const Options& options) {
  return std::any_of(words.begin() + (words.empty() ? 0 : 1), words.end(),
                     [&](const std::string& word) {
                       return std::find(options.begin(), options.end(), word) != options.end();
                     });
}

// Right after the program, before the setting's own options: an option
// after a "--" of the setting would be taken for a file.
void AddOption(std::vector<std::string>& words, std::string_view option, const Options& spellings) {
  if (option.empty() || HoldsAny(words, spellings)) return;
  words.insert(words.begin() + (words.empty() ? 0 : 1), std::string(option));
}

void ApplyEditorRule(std::vector<std::string>& words) {
  const EditorRule* rule = FindRule(kEditorRules, CommandName(words));
  if (!rule) return;
  AddOption(words, rule->waitOption, rule->spellings);
  for (std::string_view option : rule->noWaitOptions) {
    if (option.empty() || words.empty()) continue;
    words.erase(std::remove(words.begin() + 1, words.end(), option), words.end());
  }
}

void ApplyTerminalRule(std::vector<std::string>& words, const std::string& title) {
  const TerminalRule* rule = FindRule(kTerminalRules, CommandName(words));
  const bool forks =
      rule && (rule->forkingOptions[0].empty() || HoldsAny(words, rule->forkingOptions));
  if (forks) AddOption(words, rule->waitOption, rule->spellings);
  if (rule && !rule->titleOption.empty() && !title.empty()) {
    words.emplace_back(rule->titleOption);
    words.push_back(title);
  }
  switch (rule ? rule->form : RunForm::DashE) {
    case RunForm::DashE:
      words.emplace_back("-e");
      break;
    case RunForm::DashX:
      words.emplace_back("-x");
      break;
    case RunForm::DoubleDash:
      words.emplace_back("--");
      break;
    case RunForm::Words:
      break;
  }
}

}  // namespace

std::string_view ProgramName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsKnownTerminal(std::string_view name) { return FindRule(kTerminalRules, name) != nullptr; }

bool EditorRunsInTerminal(EditorSessionType sessionType, std::string_view editorName,
                          std::optional<std::uint16_t> applicationType) {
  switch (sessionType) {
    case EditorSessionType::TerminalFullscreen:
    case EditorSessionType::TerminalWindowed:
      return true;
    case EditorSessionType::Direct:
      return false;
    case EditorSessionType::ByApplicationType:
      break;
  }
  const EditorRule* rule = FindRule(kEditorRules, editorName);
  if (rule && rule->windowSystem) return false;
  return applicationType != kAppTypeWindowApi;
}

ProgramCommand BuildEditorCommand(const EditorLaunch& launch) {
  std::vector<std::string> editor = launch.editor.arguments;
  if (editor.empty()) editor.push_back(launch.editor.path);
  ApplyEditorRule(editor);
  if (!EditorRunsInTerminal(launch.sessionType, CommandName(editor), launch.applicationType)) {
    editor.push_back(launch.file);
    return {launch.editor.path, editor};
  }
  ProgramCommand command = launch.terminal;
  if (command.arguments.empty()) command.arguments.push_back(command.path);
  ApplyTerminalRule(command.arguments, launch.title);
  // Inside the terminal the editor is the program found here, not whatever
  // the terminal's own search would find under its name.
  command.arguments.push_back(launch.editor.path);
  command.arguments.insert(command.arguments.end(), editor.begin() + 1, editor.end());
  command.arguments.push_back(launch.file);
  return command;
}

}  // namespace tavro
