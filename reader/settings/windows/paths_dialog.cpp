#include "reader/settings/windows/paths_dialog.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "reader/settings/program_options.h"

namespace tavro {
namespace {

struct FieldSpec {
  const char* name;
  const char* label;
};
const FieldSpec kFields[kPathFieldCount] = {
    {"inboundField", "Inbound .QWK Packets:"},
    {"outboundField", "Outbound .REP Packets:"},
    {"zipField", "Zip:"},
    {"unzipField", "Unzip:"},
    {"lzhField", "Lzh:"},
    {"arcField", "Arc:"},
    {"arjField", "Arj:"},
    {"zooField", "Zoo:"},
};

QString ProblemText(PathProblem problem) {
  switch (problem) {
    case PathProblem::TooLong:
      return QStringLiteral("Text may be at most %1 bytes long.\nDelete or correct text.")
          .arg(kPathSettingLimit);
    case PathProblem::NoProgram:
      return QStringLiteral(
          "Archiver/unarchiver must be in your PATH or fully qualified.\nDelete or correct text.");
    case PathProblem::NoOutbound:
      return QStringLiteral("Outbound path must exist and \nmust be a directory.");
    case PathProblem::NoInbound:
      return QStringLiteral("Inbound path must exist and \nmust be a directory.");
    case PathProblem::None:
      break;
  }
  return QString();
}

}  // namespace

PathsDialog::PathsDialog(QWidget* owner, HelpRequest help)
    : OptionsDialog(owner, "pathsDialog", "Select Paths", std::move(help)) {
  const PathTexts current = CurrentPathTexts(Options());
  for (std::size_t field = 0; field < kPathFieldCount; ++field) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(kFields[field].name));
    edit->setMaxLength(int(kPathSettingLimit));
    edit->setText(QFile::decodeName(QByteArray::fromStdString(current[field])));
    fields_[field] = edit;
  }
  auto* directories = new QFormLayout;
  directories->addRow(QString::fromLatin1(kFields[kInboundField].label), fields_[kInboundField]);
  directories->addRow(QString::fromLatin1(kFields[kOutboundField].label), fields_[kOutboundField]);
  auto* programs = new QGroupBox(QStringLiteral("Packers/UnPackers:"), this);
  programs->setObjectName(QStringLiteral("programsGroup"));
  auto* programFields = new QFormLayout(programs);
  for (std::size_t field = kZipField; field < kPathFieldCount; ++field) {
    programFields->addRow(QString::fromLatin1(kFields[field].label), fields_[field]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(directories);
  layout->addWidget(programs);
  layout->addLayout(MakeButtons());
  Frame(programs);
  resize(520, 320);
  fields_[kInboundField]->setFocus();
}

void PathsDialog::Accept() {
  PathTexts texts;
  for (std::size_t field = 0; field < kPathFieldCount; ++field) {
    texts[field] = QFile::encodeName(fields_[field]->text()).toStdString();
  }
  const PathCheck check = CheckPathTexts(texts);
  if (check.problem != PathProblem::None) {
    Refuse(fields_[check.field], ProblemText(check.problem));
    return;
  }
  StorePathTexts(texts, Options());
  Options().optionsChanged = true;
  accept();
}

}  // namespace tavro
