// The envelope: recipient, subject, conference, privacy, network address
// and tagline of a message, in the three uses of EnvelopeUse. An entry
// dragged from the address book and dropped anywhere on it fills the
// recipient and the network address, as does an entry of the book chosen
// in the recipient's list; plain text dropped on the recipient becomes the
// recipient.
#pragma once

#include <QDialog>
#include <cstddef>
#include <optional>
#include <vector>

#include "reader/addressbook/windows/address_drag.h"
#include "reader/compose/envelope_fields.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;

namespace tavro {

class TaglineList;

class EnvelopeDialog : public QDialog {
  Q_OBJECT

 public:
  // exec() results.
  static constexpr int kCancelled = 0;
  static constexpr int kConfirmed = 1;
  static constexpr int kEditAgain = 2;  // "~Edit", ReEdit use only

  // `fieldLength`: the longest recipient and subject (the header's 25, or
  // kQwkeFieldLength for a QWKE BBS). Confirming writes into `session`.
  // `book`: the address book's entries, offered below the proposed names.
  EnvelopeDialog(QWidget* owner, EnvelopeUse use, EditSession& session, TaglineList& taglines,
                 std::size_t fieldLength, const std::vector<AddressDrag>& book = {});
  ~EnvelopeDialog() override;

  // Cancel, Esc and closing: the Reply use asks before it throws the text
  // away.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FillTaglines();
  void Confirm(int result);
  // What a drag onto `target` brings: an address-book entry anywhere, or
  // text on the recipient; nothing for anything else.
  std::optional<AddressDrag> DropFor(QObject* target, const QMimeData* data) const;
  void Drop(const AddressDrag& drag);

  EnvelopeUse use_;
  EditSession& session_;
  TaglineList& taglines_;
  QWidget* fields_ = nullptr;  // what the etched frame goes round
  QLabel* bbsName_ = nullptr;
  QLabel* sender_ = nullptr;
  QCheckBox* private_ = nullptr;
  QComboBox* recipient_ = nullptr;
  QLineEdit* subject_ = nullptr;
  QComboBox* conference_ = nullptr;
  QLineEdit* net_ = nullptr;
  QComboBox* tagline_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* edit_ = nullptr;
};

// The field length for the BBS in `directory`: kQwkeFieldLength when its
// packet is QWKE, else the header's.
std::size_t EnvelopeFieldLength(const std::string& directory);

// Shows the envelope over `owner`, with the reader's taglines and address
// book, until it is answered; one of the results above. Meanwhile only the
// envelope, the address book and help take input, so that an entry can be
// dragged from the book onto the envelope.
int ShowEnvelope(QWidget* owner, EnvelopeUse use, EditSession& session);

}  // namespace tavro
