#include "reader/settings/windows/editor_setup_dialog.h"

#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "reader/settings/option_checks.h"
#include "reader/settings/program_options.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

constexpr int kSessionRole = Qt::UserRole;

StringId SessionText(EditorSessionType session) {
  switch (session) {
    case EditorSessionType::TerminalFullscreen:
      return kFullScreenSessionText;
    case EditorSessionType::TerminalWindowed:
      return kTerminalWindowSessionText;
    case EditorSessionType::Direct:
      return kWindowSystemSessionText;
    default:
      return kDefaultSessionText;
  }
}

}  // namespace

EditorSetupDialog::EditorSetupDialog(QWidget* owner, HelpRequest help)
    : OptionsDialog(owner, "editorSetupDialog", "Editor Setup", std::move(help)),
      path_(new QLineEdit(this)),
      sessions_(new QListWidget(this)) {
  path_->setObjectName(QStringLiteral("pathField"));
  path_->setMaxLength(int(kPathSettingLimit));
  path_->setText(QFile::decodeName(QByteArray::fromStdString(Options().editorPath)));
  sessions_->setObjectName(QStringLiteral("sessionList"));

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Path:"), path_);
  fields->addRow(QStringLiteral("Program type:"), sessions_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(MakeButtons());
  resize(460, 220);

  Examine(Options().editorSessionType);
  connect(path_, &QLineEdit::textChanged, this, [this] { Examine(std::nullopt); });
  path_->setFocus();
}

void EditorSetupDialog::Examine(std::optional<EditorSessionType> current) {
  const std::string setting = QFile::encodeName(path_->text()).toStdString();
  const SessionChoices choices = EditorSessionChoices(EditorApplicationType(setting), current);
  sessions_->clear();
  for (EditorSessionType session : choices.sessions) {
    auto* line = new QListWidgetItem(StringText(SessionText(session)), sessions_);
    line->setData(kSessionRole, static_cast<unsigned>(session));
    if (session == choices.selected) sessions_->setCurrentItem(line);
  }
  sessions_->setEnabled(choices.usable);
  OkButton()->setEnabled(choices.usable);
}

void EditorSetupDialog::Accept() {
  const QListWidgetItem* line = sessions_->currentItem();
  if (!OkButton()->isEnabled() || !line) return;
  const std::string path = QFile::encodeName(path_->text()).toStdString();
  if (path.size() > kPathSettingLimit) {
    Refuse(path_, QStringLiteral("The editor setting may be at most %1 bytes long.\nDelete or "
                                 "correct text.")
                      .arg(kPathSettingLimit));
    return;
  }
  ProgramOptions& options = Options();
  options.editorPath = path;
  options.editorSessionType = static_cast<EditorSessionType>(line->data(kSessionRole).toUInt());
  options.optionsChanged = true;
  accept();
}

}  // namespace tavro
