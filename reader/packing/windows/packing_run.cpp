#include "reader/packing/windows/packing_run.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cstring>
#include <optional>

#include "reader/packing/windows/packing_messages.h"
#include "reader/packing/windows/wait_pointer.h"
#include "reader/shell/string_table.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/window_messages.h"

namespace tavro {
namespace {

// Stands until the packing thread reports; Esc and the window's Close do
// nothing, since an archiver stopped halfway would only waste its work.
class PackingNote : public QDialog, public Receives<PackingEnded> {
 public:
  PackingNote(QWidget* owner, const std::string& bbsId) : QDialog(owner) {
    setObjectName(QStringLiteral("packingNote"));
    setWindowTitle(Cp437Display(bbsId));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* text =
        new QLabel(QStringLiteral("Packing ") + Cp437Display(bbsId) + QStringLiteral("..."));
    text->setObjectName(QStringLiteral("packingText"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(text);
  }

  const std::optional<PackOutcome>& Outcome() const { return outcome_; }

  void reject() override {
    if (outcome_) QDialog::reject();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (!outcome_) event->ignore();
  }

 private:
  void On(PackingEnded& message) override {
    outcome_ = message.outcome;
    accept();
  }

  std::optional<PackOutcome> outcome_;
};

void Warn(QWidget* owner, const QString& text) {
  ShowMessageBox(owner, Alarm::Warning, QMessageBox::Warning, StringText(kWarningCaption), text);
}

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// "path: reason", as a failure on a file is named.
QString ProblemText(const FileError& problem) {
  return QFile::decodeName(QByteArray::fromStdString(DescribeFileError(problem)));
}

constexpr const char* kAborted = " Further action is aborted.";

}  // namespace

PackOutcome PackWithNote(QWidget* owner, const PackRequest& request) {
  PackingNote note(owner, request.bbsId);
  const WaitPointer wait;
  const QPointer<PackingNote> receiver(&note);
  StartPacking(request, [receiver](const PackOutcome& outcome) {
    PostWhileAlive(receiver, PackingEnded{outcome});
  });
  // The report is posted, so it arrives once the note's own loop runs;
  // only that loop ending by other means (the program quitting) leaves it
  // without one.
  if (!note.Outcome()) note.exec();
  if (note.Outcome()) return *note.Outcome();
  PackOutcome unreported;
  unreported.bbsId = request.bbsId;
  unreported.result = PackResult::ArchiverFailed;
  return unreported;
}

void ReportPackOutcome(QWidget* owner, const PackOutcome& outcome) {
  const QString id = Cp437Display(outcome.bbsId);
  switch (outcome.result) {
    case PackResult::Packed:
      ShowMessageBox(owner, Alarm::None, QMessageBox::Information, id,
                     QStringLiteral("Reply packing process is complete."));
      return;
    case PackResult::MergeFailed:
      Warn(owner, QStringLiteral("Unable to merge reply packets! Further action is aborted."));
      return;
    case PackResult::NoReplies:
      Warn(owner, QStringLiteral("There are no replies to pack for ") + id +
                      QStringLiteral(". Further action is aborted."));
      return;
    case PackResult::StagingFailed:
      Warn(owner, QStringLiteral("Unable to prepare the work directory of ") + id +
                      QStringLiteral(". Further action is aborted."));
      return;
    case PackResult::PacketNotStored:
      Warn(owner, QStringLiteral("Unable to store the new reply packet %1 in the outbound "
                                 "directory: %2.")
                          .arg(PathText(outcome.packet), ProblemText(outcome.problem)) +
                      kAborted);
      return;
    case PackResult::OutboundNotWritable:
      Warn(owner, QStringLiteral("The reply packet %1 cannot be made in the outbound directory: "
                                 "%2.")
                          .arg(PathText(outcome.packet),
                               QString::fromLocal8Bit(std::strerror(outcome.problem.error))) +
                      kAborted);
      return;
    case PackResult::ArchiverMissing:
      Warn(owner, QStringLiteral("No archiver for the BBS's packet kind is set up, or the "
                                 "program set up cannot be found or run.") +
                      kAborted);
      return;
    case PackResult::ArchiverNotStarted:
      Warn(owner, outcome.problem.path.empty()
                      ? QStringLiteral("The packing of %1 could not be started.").arg(id) + kAborted
                      : QStringLiteral("The archiver %1 cannot be started: %2.")
                                .arg(PathText(outcome.problem.path),
                                     QString::fromLocal8Bit(std::strerror(outcome.problem.error))) +
                            kAborted);
      return;
    case PackResult::ArchiverFailed:
      Warn(owner, (outcome.archiver.signal != 0
                       ? QStringLiteral("The archiver was ended by signal %1 (%2)")
                             .arg(outcome.archiver.signal)
                             .arg(QString::fromLocal8Bit(strsignal(outcome.archiver.signal)))
                       : QStringLiteral("The archiver ended with exit status %1")
                             .arg(outcome.archiver.exitCode)) +
                      QStringLiteral(" and did not make %1.").arg(PathText(outcome.packet)) +
                      kAborted);
      return;
    case PackResult::PacketNotMade:
      Warn(owner, QStringLiteral("Archiver did not create output .REP file %1 and/or did not "
                                 "remove .MSG file.")
                          .arg(PathText(outcome.packet)) +
                      kAborted);
      return;
    case PackResult::RepliesChanged:
      Warn(owner, QStringLiteral("Replies of ") + id +
                      QStringLiteral(" were stored or deleted while packing. Further action is "
                                     "aborted; please pack again."));
      return;
    case PackResult::RepliesKept:
      Warn(owner, QStringLiteral("Unable to remove the packed replies of ") + id +
                      QStringLiteral(" from its directory. Further action is aborted."));
      return;
  }
}

}  // namespace tavro
