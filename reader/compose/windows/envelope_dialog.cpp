/*
 * Asks the user for the particulars of a reply or message in a dialog and waits until they are
 * given. ShowEnvelope builds the dialog, guards the application's input and runs a local event
 * loop until the dialog finishes. The constructor fills the controls from what OpenEnvelope
 * proposes; Confirm gathers them again, and ApplyEnvelope checks them against the session, so a
 * refused answer leaves the dialog open. Addresses dragged in and entries chosen from the
 * recipient list both end in Drop, which fills the recipient and network address.
 */
#include "reader/compose/windows/envelope_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "reader/addressbook/windows/address_book_dialog.h"
#include "reader/addressbook/windows/address_drag.h"
#include "reader/compose/taglines.h"
#include "reader/compose/windows/program_taglines.h"
#include "reader/files/control_file.h"
#include "reader/files/qwke_fields.h"
#include "reader/settings/program_options.h"
#include "reader/shell/startup_options.h"
#include "reader/shell/string_table.h"
#include "reader/shell/windows/child_window_keys.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/window_list.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/cp437_field.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/message_box.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

// The text is the window title and, through windowTitle(), also the entry in the window list.
const char* WindowListText(EnvelopeUse use) {
  switch (use) {
    case EnvelopeUse::Reply:
      return "Tavro Envelope - Reply";
    case EnvelopeUse::NewMessage:
      return "Tavro Envelope - New Message";
    case EnvelopeUse::ReEdit:
      return "Tavro Envelope - ReEdit";
  }
  return "";
}

// Hands the widget back with its own type, so that making it, naming it and storing it in a member
// fit in one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

// The result serves twice in the constructor: OpenEnvelope gets it for its proposal, and the
// recipient and subject fields limit typing to it.
std::size_t EnvelopeFieldLength(const std::string& directory) {
  return IsQwkePacket(directory) ? kQwkeFieldLength : header::kNameWidth;
}

EnvelopeDialog::EnvelopeDialog(QWidget* owner, EnvelopeUse use, EditSession& session,
                               TaglineList& taglines, std::size_t fieldLength,
                               const std::vector<AddressDrag>& book)
    : QDialog(owner), use_(use), session_(session), taglines_(taglines) {
  setObjectName(QStringLiteral("envelopeDialog"));
  setWindowTitle(QString::fromLatin1(WindowListText(use)));
  setAcceptDrops(true);
  // Qt stacks override cursors, so this needs the matching restore near the end; a return added in
  // between would leave the wait cursor on the whole application.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const ProgramOptions& options = Options();
  const EnvelopeFields proposed = OpenEnvelope(use, session, fieldLength, options);
  const int length = static_cast<int>(fieldLength);

  auto* layout = new QVBoxLayout(this);
  bbsName_ = Named(new QLabel(Cp437Display(session.control.bbsName), this), "bbsNameField");
  sender_ = Named(new QLabel(Cp437Display(proposed.sender), this), "senderField");
  auto* names = new QHBoxLayout;
  names->addWidget(bbsName_, 1);
  names->addWidget(sender_, 1);
  layout->addLayout(names);

  // The entry fields sit in a widget of their own so that paintEvent can draw one frame around its
  // geometry.
  fields_ = Named(new QWidget(this), "envelopeFields");
  auto* form = new QFormLayout(fields_);
  private_ = Named(new QCheckBox(MenuText("~Private"), fields_), "privateBox");
  private_->setChecked(proposed.isPrivate);
  form->addRow(private_);

  recipient_ = Named(new QComboBox(fields_), "recipientBox");
  recipient_->setEditable(true);
  // Without this, Enter in the editable box would add the typed name to the list.
  recipient_->setInsertPolicy(QComboBox::NoInsert);
  LimitToCp437(recipient_, length);
  for (const std::string& name : proposed.recipients) recipient_->addItem(Cp437Display(name));
  // The book's entries carry their network address along.
  for (const AddressDrag& entry : book) {
    recipient_->addItem(entry.name, QVariant::fromValue(entry.address));
  }
  // `activated` comes only from a choice by the user, so filling the box here does not set it off.
  // The proposed names were added without item data and leave the network address alone; a book
  // entry goes the same way as a dragged one.
  connect(recipient_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    const QVariant address = recipient_->itemData(index);
    if (address.isValid()) {
      Drop(
          MakeAddressDrag(AddressDragPart::Whole, recipient_->itemText(index), address.toString()));
    }
  });
  // Set after the items, because the first item added to an empty combo box becomes current and
  // puts its own text into the edit line.
  recipient_->setEditText(Cp437Display(proposed.recipient));
  form->addRow(QStringLiteral("To:"), recipient_);

  subject_ = Named(new QLineEdit(fields_), "subjectField");
  LimitToCp437(subject_, length);
  subject_->setText(Cp437Display(proposed.subject));
  form->addRow(QStringLiteral("Subject:"), subject_);

  conference_ = Named(new QComboBox(fields_), "conferenceBox");
  // The item data holds the conference number, while the proposal selects by place in the list. A
  // conference numbered 12 that stands first reads "12/" and its name, is selected by index 0, and
  // is given back by Confirm as 12.
  for (const ConferenceEntry& entry : session.control.conferences) {
    conference_->addItem(
        QString::number(entry.number) + QLatin1Char('/') + Cp437Display(FullConferenceName(entry)),
        entry.number);
  }
  conference_->setCurrentIndex(static_cast<int>(proposed.conference));
  form->addRow(QStringLiteral("Conference:"), conference_);

  net_ = Named(new QLineEdit(fields_), "netField");
  LimitToCp437(net_, static_cast<int>(kNetworkAddressLength));
  net_->setText(Cp437Display(proposed.networkAddress));
  form->addRow(QStringLiteral("Net:"), net_);

  tagline_ = Named(new QComboBox(fields_), "taglineBox");
  tagline_->setEditable(true);
  tagline_->setInsertPolicy(QComboBox::NoInsert);
  LimitToCp437(tagline_, static_cast<int>(TaglineLimit(options)));
  form->addRow(QStringLiteral("Tagline:"), tagline_);
  layout->addWidget(fields_);

  // The row helper is given the addresses of the button members, so they can be used only after
  // this call.
  QHBoxLayout* row = MakeButtonRow(this, {{&ok_, "okButton", "OK"},
                                          {&cancel_, "cancelButton", "Cancel"},
                                          {&help_, "helpButton", "~Help"},
                                          {&edit_, "editButton", "~Edit"}});
  row->addStretch(1);
  layout->addLayout(row);
  ok_->setDefault(true);
  if (use == EnvelopeUse::ReEdit) {
    // "~Edit" takes the place of "~Help", which moves behind it.
    row->removeWidget(help_);
    // Help is out of the row by now, so the index of Edit has already moved up: in a row of OK,
    // Cancel, Edit it is 2, and Help goes in at 3, before the stretch.
    row->insertWidget(row->indexOf(edit_) + 1, help_);
  } else {
    // Hidden for the other uses, so the user can answer with kEditAgain only in a re-edit.
    edit_->hide();
  }
  connect(ok_, &QPushButton::clicked, this, [this] { Confirm(kConfirmed); });
  connect(edit_, &QPushButton::clicked, this, [this] { Confirm(kEditAgain); });
  connect(cancel_, &QPushButton::clicked, this, &EnvelopeDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] { ShowHelpPanel(HelpPanelForFocus(this)); });

  if (OffersTaglines(use, session, options)) {
    FillTaglines();
  } else {
    // The disabled state also tells Confirm to leave the tagline out of the answer.
    tagline_->setEnabled(false);
  }
  // A drag over any control reaches the envelope itself.
  installEventFilter(this);
  // Must follow the making of the last control, since findChildren sees only what exists. It also
  // finds nested widgets, such as the line edit inside an editable combo box, which receive drags
  // in their own right.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->setAcceptDrops(true);
    child->installEventFilter(this);
  }
  QGuiApplication::restoreOverrideCursor();
  AddWindowListEntry(windowTitle(), this);
  recipient_->setFocus();
}

// Takes out the entry the constructor made, so the window list does not keep a pointer to a
// destroyed dialog.
EnvelopeDialog::~EnvelopeDialog() { RemoveWindowListEntry(this); }

void EnvelopeDialog::FillTaglines() {
  // The random pick comes before `choice` is fetched, so that the fetched current line can be the
  // one picked.
  if (Options().prefs2.taglineRandom) {
    taglines_.WaitTaglines();
    taglines_.PickRandomTagline(Options());
  }
  const TaglineChoice choice = taglines_.WaitTaglines();
  for (const std::string& tagline : *choice.taglines) tagline_->addItem(Cp437Display(tagline));
  // A tagline the session already has is shown as typed text with no list line selected. The index
  // is cleared first because clearing it also empties the edit line.
  if (session_.tagline && use_ != EnvelopeUse::NewMessage) {
    tagline_->setCurrentIndex(-1);
    tagline_->setEditText(Cp437Display(*session_.tagline));
  } else if (choice.current < tagline_->count()) {
    // The check keeps the index inside the list; with no taglines, even 0 fails it and the box
    // stays empty.
    tagline_->setCurrentIndex(choice.current);
  }
  // In turn: choosing one proposes the next one the next time.
  connect(tagline_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    // Choosing the third line, index 2, records index 3 for the next envelope. When recording
    // fails, only the alarm sounds and the line chosen now still stands.
    if (!Options().prefs2.taglineSequential || index < 0) return;
    if (!taglines_.SetCurrentTagline(static_cast<std::size_t>(index) + 1, Options())) {
      SoundAlarm(Alarm::Warning);
    }
  });
}

// Cancel, Escape and closing the window all arrive here, as does the input guard when the program
// closes the main window. Only a reply asks first, because the session cycle deletes its text file
// after an attended cancel.
void EnvelopeDialog::reject() {
  // Closing unattended keeps the text, so there is nothing to confirm.
  const MainWindow* main = MainWindow::Instance();
  const bool unattended = main && main->IsClosingUnattended();
  if (use_ == EnvelopeUse::Reply && !unattended &&
      ShowMessageBox(this, Alarm::None, QMessageBox::Warning, StringText(kCautionCaption),
                     StringText(kDiscardMessageText), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::No) != QMessageBox::Yes) {
    // Without done() the dialog stays open and the loop in ShowEnvelope goes on waiting.
    return;
  }
  done(kCancelled);
}

// OK and "~Edit" differ only in `result`, the code ShowEnvelope returns. It is given out only when
// ApplyEnvelope accepts the answer; otherwise the user is told what is missing and the focus goes
// to that field.
void EnvelopeDialog::Confirm(int result) {
  EnvelopeAnswer answer;
  answer.isPrivate = private_->isChecked();
  // With no conference selected, as when the BBS lists none, the answer keeps its default number.
  if (conference_->currentIndex() >= 0) {
    answer.conferenceNumber = static_cast<std::uint16_t>(conference_->currentData().toUInt());
  }
  answer.sender = Cp437Bytes(sender_->text());
  answer.recipient = Cp437Bytes(recipient_->currentText());
  answer.networkAddress = Cp437Bytes(net_->text());
  answer.subject = Cp437Bytes(subject_->text());
  // A box the user emptied gives an empty tagline, which differs from the unset one of a disabled
  // box.
  if (tagline_->isEnabled()) answer.tagline = Cp437Bytes(tagline_->currentText());
  switch (ApplyEnvelope(use_, answer, session_, Options())) {
    case EnvelopeCheck::kAccepted:
      done(result);
      return;
    case EnvelopeCheck::kNoRecipient:
      ShowMessageBox(this, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                     StringText(kReceiverMissingText));
      recipient_->setFocus();
      return;
    case EnvelopeCheck::kNoSubject:
      ShowMessageBox(this, Alarm::Note, QMessageBox::Information, StringText(kNoticeCaption),
                     StringText(kSubjectMissingText));
      subject_->setFocus();
      return;
  }
}

// Decides both whether a drag may hover and what a drop brings, so the two cannot disagree.
// `target` is the control under the pointer; the recipient box and its inner line edit count as
// one.
std::optional<AddressDrag> EnvelopeDialog::DropFor(QObject* target, const QMimeData* data) const {
  if (!data) return std::nullopt;
  // Plain text is a recipient only where it lands on the recipient.
  const bool onRecipient = target == recipient_ || target == recipient_->lineEdit();
  if (!data->hasFormat(QString::fromLatin1(kAddressDragMimeType)) && !onRecipient) {
    return std::nullopt;
  }
  return DecodeAddressDrag(*data);
}

// Each part changes only its own field: a drag with just a name sets the recipient and leaves the
// network address as it is.
void EnvelopeDialog::Drop(const AddressDrag& drag) {
  if (drag.CarriesName()) SetCp437Text(recipient_->lineEdit(), drag.name);
  // An entry without an address leaves the one already there.
  if (drag.CarriesAddress() && !drag.address.isEmpty()) SetCp437Text(net_, drag.address);
}

bool EnvelopeDialog::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // False hands the event on to the control itself, so plain text can still be dropped into
      // the subject by the line edit's own handling.
      if (!DropFor(watched, drag->mimeData())) return false;
      // A copy is forced because a source offering a move could otherwise remove its own text
      // after the drop.
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<AddressDrag> taken = DropFor(watched, drop->mimeData());
      if (!taken) return false;
      Drop(*taken);
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
    default:
      return QDialog::eventFilter(watched, event);
  }
}

void EnvelopeDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // The frame lies three pixels outside the fields on each side: fields at x 10 and 200 wide get a
  // frame at x 7, 206 wide. The geometry is in the dialog's coordinates because the widget is its
  // direct child.
  DrawFrame(painter, fields_->geometry().adjusted(-3, -3, 3, 3), Qt::white, Qt::darkGray);
}

namespace {

// Input while an envelope is open goes to the envelope, the address book
// and help only, as a modal envelope would keep it, except that the book
// beside it stays usable. A close of the main window from the desktop
// waits; one the program makes (ending unattended) answers the envelope
// first, as it does a modal dialog.
class EnvelopeInputGuard : public QObject {
 public:
  // Installed on the application, the filter sees events before their receivers do; QObject
  // removes it when the guard is destroyed.
  explicit EnvelopeInputGuard(EnvelopeDialog& envelope) : envelope_(envelope) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        if (Takes(watched)) return false;
        // A click elsewhere is swallowed but brings the envelope forward, showing the user what is
        // waiting for an answer.
        if (event->type() == QEvent::MouseButtonPress) {
          envelope_.raise();
          envelope_.activateWindow();
        }
        return true;
      case QEvent::Close:
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow() ||
            Takes(watched)) {
          return false;
        }
        // A spontaneous close comes from the window system; ignoring the event as well as
        // filtering it keeps the window open.
        if (event->spontaneous()) {
          event->ignore();
          return true;
        }
        // The envelope is answered before the main window handles its own close, which follows
        // because the event is let through.
        if (watched == MainWindow::Instance()) envelope_.reject();
        return false;
      default:
        return false;
    }
  }

 private:
  // Window-system windows hand their input on to the widgets, which decide.
  bool Takes(const QObject* target) const {
    if (!target->isWidgetType() && !target->parent()) return true;
    // The book and help windows are looked up for each event, since either may open or close while
    // the envelope is shown.
    const MainWindow* main = MainWindow::Instance();
    const QWidget* book = main ? main->Dialog(OwnedDialog::AddressBook) : nullptr;
    const QWidget* bookFrame = book ? FrameOf(const_cast<QWidget*>(book)) : nullptr;
    const HelpInstance* help = CurrentHelpInstance();
    const QWidget* helpWindow = help ? help->Window() : nullptr;
    // Walking up the parents admits controls inside these windows and also the envelope's own
    // message boxes, which have it as their parent.
    for (const QObject* up = target; up; up = up->parent()) {
      if (up == &envelope_ || (bookFrame && up == bookFrame) || (helpWindow && up == helpWindow)) {
        return true;
      }
    }
    return false;
  }

  EnvelopeDialog& envelope_;
};

}  // namespace

// Returns kConfirmed, kEditAgain or kCancelled; the accepted particulars are in `session` itself.
// The address book is read once here, so an entry added while the envelope is open does not join
// its recipient list.
int ShowEnvelope(QWidget* owner, EnvelopeUse use, EditSession& session) {
  EnvelopeDialog dialog(owner, use, session, ProgramTaglines(),
                        EnvelopeFieldLength(session.directory),
                        AddressBookChoices(ReaderAddressBookPath()));
  // Declared after the dialog it refers to, so it is destroyed first.
  const EnvelopeInputGuard guard(dialog);
  QEventLoop answered;
  QObject::connect(&dialog, &QDialog::finished, &answered, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  // A plain event loop is used instead of the dialog's exec(), which would make it modal and block
  // the address book too.
  answered.exec(QEventLoop::DialogExec);
  return dialog.result();
}

}  // namespace tavro
