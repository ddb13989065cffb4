#include "reader/compose/windows/edit_sessions.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <forward_list>
#include <memory>

#include "reader/compose/editor_start.h"
#include "reader/compose/editor_watcher.h"
#include "reader/compose/finish_reply.h"
#include "reader/compose/netmail_recipient.h"
#include "reader/compose/starting_text.h"
#include "reader/compose/temporary_reply_file.h"
#include "reader/compose/utf8_reply.h"
#include "reader/compose/windows/active_edit_sessions_dialog.h"
#include "reader/compose/windows/edit_session_messages.h"
#include "reader/compose/windows/editor_window.h"
#include "reader/files/qwke_fields.h"
#include "reader/files/reply_file.h"
#include "reader/files/tags.h"
#include "reader/platform/cp437.h"
#include "reader/platform/file_system.h"
#include "reader/settings/program_options.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/window_messages.h"

namespace tavro {
namespace {

EnvelopeStep& Envelope() {
  static EnvelopeStep step;
  return step;
}

bool RunEnvelope(MainWindow& main, EnvelopeUse use, EditSession& session) {
  if (Envelope()) return Envelope()(main, use, session);
  return use == EnvelopeUse::Reply;
}

using EditSessionRecord = std::unique_ptr<EditSession>;

EditSessionRecord NewRecord(EditKind kind, const std::string& directory,
                            const ControlInfo& control) {
  auto record = std::make_unique<EditSession>();
  record->kind = kind;
  record->directory = directory;
  record->control = control;
  return record;
}

// Posted by the watcher's thread when the editor of session `id` has ended.
struct EditorEnded {
  EditSessionId id;
  int exitCode;  // -1: ended by a signal
};

// Why a session did not start; the editor is not running.
void ShowStartFailure(MainWindow& main, const QString& text) {
  ShowMessageBox(&main, Alarm::Note, QMessageBox::Information, StringText(kErrorCaption), text);
}

// Where the text is; for a reply edited again, also that the reply file
// still holds the version stored before.
QString WhereTheTextIs(const EditSession& session) {
  const QString file = QFileInfo(QString::fromStdString(session.temporaryFile)).absoluteFilePath();
  if (session.replaces) {
    return QStringLiteral(
               "\nThe earlier version of this reply is still stored, unchanged. The edited text "
               "is in %1.")
        .arg(file);
  }
  return QStringLiteral("\nIts text is still in %1.").arg(file);
}

// Why `result` stored nothing, and where the text stays; `error` is the
// system's reason for kNotStored.
QString NotStoredText(FinishResult result, const EditSession& session, int error) {
  switch (result) {
    case FinishResult::kStored:
    case FinishResult::kEmpty:
      break;
    case FinishResult::kUnreadable:
      return QStringLiteral("The edited reply cannot be read back, so nothing was stored.") +
             WhereTheTextIs(session);
    case FinishResult::kTooLong:
      return QStringLiteral(
                 "The reply is longer than the %1 bytes a reply can hold, so it was "
                 "not stored.")
                 .arg(kMaxReplyText) +
             WhereTheTextIs(session);
    case FinishResult::kNotStored:
      return QStringLiteral("The reply could not be added to the replies of %1 in %2: %3.")
                 .arg(QString::fromStdString(Cp437ToUtf8(session.control.bbsId)),
                      QFileInfo(QString::fromStdString(session.directory)).absoluteFilePath(),
                      error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                 : QStringLiteral("they are as many as a reply file holds")) +
             WhereTheTextIs(session);
  }
  return QStringLiteral("The reply is empty, so nothing was stored.");
}

// Starts the editors of the main window's sessions, lists the sessions
// while their editors run and sees each through when its editor has ended.
// One per main window, its child.
class EditSessionCycle : public QObject, public Receives<EditorEnded> {
 public:
  static EditSessionCycle& Of(MainWindow& main) {
    if (EditSessionCycle* cycle = Find(main)) return *cycle;
    current = new EditSessionCycle(main);
    return *current;
  }
  static EditSessionCycle* Find(const MainWindow& main) {
    return current && &current->main_ == &main ? current.data() : nullptr;
  }

  // Writes the session's file, starts its editor and lists the session.
  bool Launch(EditSessionRecord record, const std::string& startingText);
  // Newest first.
  const std::forward_list<EditSessionRecord>& Sessions() const { return sessions_; }

 private:
  explicit EditSessionCycle(MainWindow& main)
      : QObject(&main),
        main_(main),
        watcher_([this](EditSessionId id, int exitCode) {
          Post(this, EditorEnded{id, exitCode});
        }) {}

  void On(EditorEnded& message) override;
  EditSessionRecord Unlist(EditSessionId id);
  bool MayStore(const EditSession& session, int exitCode);
  void Finish(EditSession& session);

  static inline QPointer<EditSessionCycle> current;
  MainWindow& main_;
  std::forward_list<EditSessionRecord> sessions_;
  // Last, so that it goes first: its thread posts to this object.
  EditorWatcher watcher_;
};

bool EditSessionCycle::Launch(EditSessionRecord record, const std::string& startingText) {
  const TemporaryReplyFile file = CreateTemporaryReplyFile(startingText, record->utf8);
  if (file.result == TemporaryFileResult::NoFreeName) {
    ShowStartFailure(main_, StringText(kNoUniqueReplyNameText));
    return false;
  }
  if (file.result != TemporaryFileResult::Created) {
    ShowStartFailure(main_, StringText(kReplyFileOpenFailedText));
    return false;
  }
  record->temporaryFile = file.path;
  SetTag(file.path, kTagType, 0, "Plain Text");

  EditorStart start = StartEditor(Options().editorPath, Options().editorSessionType, file.path);
  if (!start.Started()) {
    ShowStartFailure(main_, QString::asprintf(GetString(kEditorStartFailedText).c_str(),
                                              start.reason.c_str(), start.program.c_str()));
    return false;
  }
  record->id = NewEditSessionId();
  record->processId = start.editor.Pid();
  if (!watcher_.Watch(record->id, std::move(start.editor))) {
    ShowStartFailure(main_, StringText(kEditorWatchFailedText));
    return false;
  }
  sessions_.push_front(std::move(record));
  Send(ActiveEditSessionsDialog::Open(main_), EditSessionStarted{*sessions_.front()});
  return true;
}

// Takes the session of `id` off the list, and off the "Active Edit
// Sessions" window, which goes with the last one; none when not listed.
EditSessionRecord EditSessionCycle::Unlist(EditSessionId id) {
  for (auto before = sessions_.before_begin(), it = sessions_.begin(); it != sessions_.end();
       before = it++) {
    if ((*it)->id != id) continue;
    EditSessionRecord record = std::move(*it);
    sessions_.erase_after(before);
    Send(main_.Dialog(OwnedDialog::EditSessions), EditSessionEnded{*record});
    if (sessions_.empty()) Send(&main_, DestroyDialog{OwnedDialog::EditSessions});
    return record;
  }
  return nullptr;
}

void EditSessionCycle::On(EditorEnded& message) {
  const EditSessionRecord ended = Unlist(message.id);
  if (!ended) return;
  EditSession& session = *ended;
  if (!MayStore(session, message.exitCode)) return;
  if (!RunEnvelope(main_, EnvelopeUse::Reply, session)) {
    // Cancelled by the user, who confirmed throwing the text away; cancelled
    // by an unattended close, which keeps it where the editor left it.
    if (!main_.IsClosingUnattended()) DeleteFile(session.temporaryFile);
    return;
  }
  Finish(session);
}

// An editor that failed, or a text with nothing of the writer's in it, goes
// on to be stored only when the user says so; otherwise its file stays
// where the question said.
bool EditSessionCycle::MayStore(const EditSession& session, int exitCode) {
  QString why;
  if (exitCode > 0) {
    why = QStringLiteral("The editor ended with exit status %1.").arg(exitCode);
  } else if (exitCode < 0) {
    why = QStringLiteral("The editor was ended by a signal.");
  } else {
    // A file that cannot be read is reported by the finishing step.
    const EditedText edited = ReadTemporaryReplyFile(session.temporaryFile, session.utf8);
    if (!edited.read || HoldsWritersText(edited.text, session.givenText)) return true;
    why = QStringLiteral("The edited text holds nothing you wrote.");
  }
  if (main_.IsClosingUnattended()) return false;
  const QString where =
      QFileInfo(QString::fromStdString(session.temporaryFile)).absoluteFilePath();
  return ShowMessageBox(&main_, Alarm::Note, QMessageBox::Question, StringText(kCautionCaption),
                        why + QStringLiteral("\nStore it as a reply anyway? If not, its text "
                                             "stays in %1.")
                                  .arg(where),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void EditSessionCycle::Finish(EditSession& session) {
  const FinishResult result = FinishReply(session, GetString(kCutlineText), Options());
  const int error = errno;
  if (result == FinishResult::kStored) {
    Send(main_.BbsListWindow(), StoredRepliesChanged{session.directory, session.replaces});
    Send(&main_, StoredRepliesChanged{});
    return;
  }
  // An empty text loses nothing; any other stays where the user can find it.
  if (result == FinishResult::kEmpty) DeleteFile(session.temporaryFile);
  ShowMessageBox(&main_, Alarm::Error, QMessageBox::Warning, StringText(kErrorCaption),
                 NotStoredText(result, session, error));
}

}  // namespace

void SetEnvelopeStep(EnvelopeStep step) { Envelope() = std::move(step); }

std::vector<const EditSession*> RunningEditSessions(const MainWindow& main) {
  std::vector<const EditSession*> running;
  if (const EditSessionCycle* cycle = EditSessionCycle::Find(main)) {
    for (const EditSessionRecord& session : cycle->Sessions()) running.push_back(session.get());
  }
  return running;
}

bool StartReply(MainWindow& main, const ShownMessage& message) {
  // An editor already open on this message comes forward instead.
  for (const EditSession* open : RunningEditSessions(main)) {
    if (open->kind == EditKind::Reply && open->directory == message.directory &&
        open->conference == message.conference && open->message == message.position) {
      BringEditorForward(open->processId);
      return true;
    }
  }
  EditSessionRecord record = NewRecord(EditKind::Reply, message.directory, message.control);
  record->conference = message.conference;
  record->message = message.position;
  record->header = message.header;
  TakeAnsweredFields(*record, message.fields);
  record->networkAddress = NetworkAddressOf(message.text, "From: ");

  std::string text;
  if (message.utf8) {
    record->utf8 = true;
    record->utf8To = message.utf8Fields.from;
    record->utf8Subject = message.utf8Fields.subject;
    record->inReplyTo = message.messageId;
  }
  const AnsweredFields& fields = message.utf8 ? message.utf8Fields : message.fields;
  WriteAttribution(text, message.header, fields, Options());
  WriteQuotedText(text, message.quoted, MakeQuotePrefix(fields.from, message.utf8), Options(),
                  message.utf8);
  record->givenText = text;
  return EditSessionCycle::Of(main).Launch(std::move(record), text);
}

bool StartNewMessage(MainWindow& main, const std::string& directory, const ControlInfo& control,
                     std::uint16_t conferencePosition) {
  EditSessionRecord record = NewRecord(EditKind::NewMessage, directory, control);
  record->conference = conferencePosition;
  record->utf8 = RepliesInUtf8(
      directory, static_cast<ReplyCharset>(LoadReplyCharset(control.bbsId)), false);
  // Blanks until the envelope fills them.
  std::memset(record->header.bytes, ' ', sizeof record->header.bytes);
  if (!RunEnvelope(main, EnvelopeUse::NewMessage, *record)) return false;
  return EditSessionCycle::Of(main).Launch(std::move(record), std::string());
}

bool StartReEdit(MainWindow& main, const ShownMessage& storedReply) {
  EditSessionRecord record =
      NewRecord(EditKind::ReEdit, storedReply.directory, storedReply.control);
  record->conference = kReEditConference;
  record->header = storedReply.header;
  record->replaces = storedReply.replaces;
  record->utf8 = storedReply.utf8;
  record->utf8To = storedReply.utf8Fields.to;
  record->utf8Subject = storedReply.utf8Fields.subject;
  record->inReplyTo = storedReply.messageId;
  TakeLongFields(*record, storedReply.text);
  const std::string_view stored = WithoutLongFieldLines(storedReply.text, *record);
  record->networkAddress = NetworkAddressOf(stored, "To: ");
  if (IsQwkePacket(record->directory)) TakeAddressFromRecipient(*record);
  std::string text;
  WriteReEditText(text, stored, GetString(kCutlineText));
  return EditSessionCycle::Of(main).Launch(std::move(record), text);
}

}  // namespace tavro
