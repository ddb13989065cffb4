#include "reader/compose/windows/copy_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reader/compose/taglines.h"
#include "reader/compose/windows/program_taglines.h"
#include "reader/platform/cp437.h"
#include "reader/resources/help_table.h"
#include "reader/settings/program_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/cp437_field.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

// The file chosen last, for the rest of the run.
QString& LastCopyFile() {
  static QString path;
  return path;
}

template <typename Button>
Button* NewChoice(QWidget* dialog, const char* name, const char* text) {
  auto* button = new Button(MenuText(text), dialog);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

CopyDialog::CopyDialog(QWidget* owner, CopySource source, CopyOptions& options)
    : QDialog(owner), source_(std::move(source)), options_(options) {
  setObjectName("copyDialog");
  setWindowTitle("Copy");
  BuildControls();
  ShowOptions();
}

void CopyDialog::BuildControls() {
  message_ = NewChoice<QRadioButton>(this, "messageButton", "~Message");
  markedArea_ = NewChoice<QRadioButton>(this, "markedAreaButton", "Marked ~Area");
  clipboard_ = NewChoice<QRadioButton>(this, "clipboardButton", "~Clipboard");
  file_ = NewChoice<QRadioButton>(this, "fileButton", "~File..");
  header_ = NewChoice<QCheckBox>(this, "includeHeaderBox", "Include ~Header");
  kludges_ = NewChoice<QCheckBox>(this, "includeKludgesBox", "Include ~Kludge Lines");
  append_ = NewChoice<QCheckBox>(this, "appendBox", "A~ppend to Destination");
  auto* sources = new QButtonGroup(this);
  sources->addButton(message_);
  sources->addButton(markedArea_);
  auto* destinations = new QButtonGroup(this);
  destinations->addButton(clipboard_);
  destinations->addButton(file_);

  choices_ = new QWidget(this);
  auto* grid = new QGridLayout(choices_);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->addWidget(new QLabel("Copy:", choices_), 0, 0);
  grid->addWidget(message_, 1, 0);
  grid->addWidget(markedArea_, 2, 0);
  grid->addWidget(new QLabel("To:", choices_), 0, 1);
  grid->addWidget(clipboard_, 1, 1);
  grid->addWidget(file_, 2, 1);
  grid->addWidget(header_, 3, 0, 1, 2);
  grid->addWidget(kludges_, 4, 0, 1, 2);
  grid->addWidget(append_, 5, 0, 1, 2);

  swipe_ = new QPushButton(MenuText("~Swipe Marked Area as Tagline"), this);
  swipe_->setObjectName("swipeButton");
  swipe_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(choices_);
  layout->addWidget(swipe_);
  layout->addLayout(MakeButtonRow(this, {{&ok_, "okButton", "~OK"},
                                         {&cancel_, "cancelButton", "Ca~ncel"},
                                         {&help_, "helpButton", "He~lp"}}));
  ok_->setDefault(true);

  // Kludge lines go only before the whole text.
  connect(message_, &QRadioButton::toggled, kludges_, &QWidget::setEnabled);
  connect(ok_, &QPushButton::clicked, this, &CopyDialog::Copy);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(swipe_, &QPushButton::clicked, this, &CopyDialog::Swipe);
  connect(help_, &QPushButton::clicked, this, [] { ShowHelpPanel(kCopyHelpPanel); });
}

void CopyDialog::ShowOptions() {
  const bool marked = source_.markStart != source_.markEnd;
  markedArea_->setEnabled(marked);
  QRadioButton* sourceButton = marked ? markedArea_ : message_;
  sourceButton->setChecked(true);
  sourceButton->setFocus();
  kludges_->setEnabled(!marked);
  swipe_->setEnabled(marked &&
                     static_cast<std::size_t>(MarkedText().size()) <= TaglineLimit(Options()));
  (options_.toFile ? file_ : clipboard_)->setChecked(true);
  header_->setChecked(options_.includeHeader);
  // Offered only while the window hides some.
  kludges_->setVisible(!source_.hiddenKludges.isEmpty());
  kludges_->setChecked(options_.includeKludges);
  append_->setChecked(options_.append);
}

QString CopyDialog::MarkedText() const {
  const int start = std::min(source_.markStart, source_.markEnd);
  const int end = std::max(source_.markStart, source_.markEnd);
  return source_.text.mid(start, end - start);
}

QString CopyDialog::CopiedText() const {
  QString text;
  if (options_.includeHeader && source_.control && source_.header) {
    text = QString::fromStdString(Cp437ToUtf8(CopyHeaderBlock(*source_.control, *source_.header)));
  }
  if (options_.markedArea) return text + MarkedText();
  if (options_.includeKludges) text += source_.hiddenKludges;
  return text + source_.text;
}

void CopyDialog::Copy() {
  options_.markedArea = markedArea_->isChecked();
  options_.toFile = file_->isChecked();
  options_.includeHeader = header_->isChecked();
  options_.includeKludges = kludges_->isChecked();
  options_.append = append_->isChecked();
  const QString text = CopiedText();
  if (options_.toFile) {
    if (CopyToFile(text)) accept();
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(options_.append ? clipboard->text() + text : text);
  accept();
}

bool CopyDialog::CopyToFile(const QString& text) {
  const std::string bytes = text.toStdString();
  for (;;) {
    QFileDialog chooser(this, "Select File for Copy");
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // Appending is what the user asked for: nothing to confirm.
    chooser.setOption(QFileDialog::DontConfirmOverwrite, options_.append);
    if (!LastCopyFile().isEmpty()) {
      chooser.setDirectory(QFileInfo(LastCopyFile()).absolutePath());
      chooser.selectFile(QFileInfo(LastCopyFile()).fileName());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return false;
    LastCopyFile() = chooser.selectedFiles().first();
    if (WriteCopyFile(LastCopyFile().toStdString(), bytes, options_.append)) return true;
    if (ShowMessageBox(this, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                       StringText(kFileOpenFailedText), QMessageBox::Retry | QMessageBox::Cancel,
                       QMessageBox::Retry) != QMessageBox::Retry) {
      return false;
    }
  }
}

void CopyDialog::Swipe() {
  TaglineList& taglines = ProgramTaglines();
  if (!taglines.AppendTagline(Cp437Bytes(MarkedText()))) {
    ShowMessageBox(this, Alarm::Error, QMessageBox::Critical, StringText(kErrorCaption),
                   QString("The tagline could not be added to %1.").arg(kTaglineFileName));
    return;
  }
  // The new tagline is offered from now on.
  taglines.StartTaglineLoad(GetString(kSampleTaglineText), Options());
  accept();
}

void CopyDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  DrawFrame(painter, choices_->geometry().adjusted(2, 2, -2, -2), Qt::darkGray, Qt::white);
}

}  // namespace tavro
