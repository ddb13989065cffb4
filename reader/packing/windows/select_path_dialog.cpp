#include "reader/packing/windows/select_path_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "reader/packing/windows/packing_messages.h"
#include "reader/resources/help_table.h"
#include "reader/settings/program_options.h"
#include "reader/shell/windows/help_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/window_messages.h"

namespace tavro {
namespace {

constexpr int kMaxPathLength = 260;

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

SelectPathDialog::SelectPathDialog(QWidget* owner, const std::string& startingPath)
    : QDialog(owner),
      owner_(owner),
      model_(new QFileSystemModel(this)),
      tree_(new QTreeView(this)),
      pathField_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("selectPathDialog"));
  setWindowTitle(QStringLiteral("Select Path"));

  auto* currentField = new QLineEdit(QDir::currentPath(), this);
  currentField->setObjectName(QStringLiteral("currentPathField"));
  currentField->setReadOnly(true);

  // Directories only, links to directories included, from the root down.
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setReadOnly(true);
  model_->setRootPath(QDir::rootPath());
  tree_->setObjectName(QStringLiteral("directoryTree"));
  tree_->setModel(model_);
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  const QString start = startingPath.empty() ? QDir::currentPath()
                                             : QFileInfo(FromPath(startingPath)).absoluteFilePath();
  pathField_->setObjectName(QStringLiteral("pathField"));
  pathField_->setMaxLength(kMaxPathLength);
  pathField_->setText(start);
  const QModelIndex at = model_->index(start);
  if (at.isValid()) {
    tree_->setCurrentIndex(at);
    tree_->scrollTo(at);
  }
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) pathField_->setText(model_->filePath(current));
          });

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Current path is:"), currentField);
  fields->addRow(QStringLiteral("Directory:"), tree_);
  fields->addRow(QStringLiteral("Path:"), pathField_);

  QPushButton* okButton = nullptr;
  QPushButton* defaultButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* helpButton = nullptr;
  QHBoxLayout* buttons = MakeButtonRow(this, {{&okButton, "okButton", "OK"},
                                              {&defaultButton, "defaultButton", "Default"},
                                              {&cancelButton, "cancelButton", "Cancel"},
                                              {&helpButton, "helpButton", "Help"}});
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &SelectPathDialog::TakeTypedPath);
  connect(defaultButton, &QPushButton::clicked, this, &SelectPathDialog::TakeDefault);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [] { ShowHelpPanel(kSelectPathHelpPanel); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
  resize(480, 420);
  ApplyListColors(tree_);
  ApplyListFont(tree_);
  pathField_->setFocus();
}

void SelectPathDialog::TakeTypedPath() {
  const QString text = pathField_->text();
  // Only an existing directory, named without wildcards, is taken.
  if (text.isEmpty() || text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) ||
      !QFileInfo(text).isDir()) {
    QApplication::beep();
    return;
  }
  Report(ToPath(text));
}

void SelectPathDialog::TakeDefault() { Report(Options().outboundPath); }

void SelectPathDialog::Report(const std::string& path) {
  Send(owner_, PathChosen{path});
  accept();
}

int RunSelectPathDialog(QWidget* owner, const std::string& startingPath) {
  SelectPathDialog dialog(owner, startingPath);
  return dialog.exec();
}

}  // namespace tavro
