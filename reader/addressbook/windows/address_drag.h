// What an address-book drag carries: the dragged fields themselves, so that
// a drop works without asking the window it came from, even after that
// window has closed.
#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace tavro {

constexpr const char* kAddressDragMimeType = "application/x-tavro-address-data";

enum class AddressDragPart {
  Whole,        // name and network address
  NameOnly,     // the recipient alone
  AddressOnly,  // the network address alone
};

struct AddressDrag {
  AddressDragPart part = AddressDragPart::Whole;
  QString name;     // empty unless the name is dragged
  QString address;  // empty unless the address is dragged

  bool CarriesName() const { return part != AddressDragPart::AddressOnly; }
  bool CarriesAddress() const { return part != AddressDragPart::NameOnly; }
};

// The drag of `part` of an entry: the fields not dragged are left out.
AddressDrag MakeAddressDrag(AddressDragPart part, const QString& name, const QString& address);

// The payload in the address type, with the dragged text as plain text for
// targets that know nothing of it. The caller owns the result (a QDrag
// takes it over).
QMimeData* EncodeAddressDrag(const AddressDrag& drag);

// The drag `data` carries: from the address type when present and well
// formed; else plain text, taken as a name (its first line, trimmed), as
// a drop of text onto a recipient field means. Nothing when neither is
// there.
std::optional<AddressDrag> DecodeAddressDrag(const QMimeData& data);

}  // namespace tavro
