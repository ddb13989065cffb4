#include "reader/addressbook/windows/address_drag.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace tavro {
namespace {

// Another program may offer data under the address type: anything larger
// than two short fields and their names is not ours.
constexpr qsizetype kMaximumPayload = 4096;

const char* PartName(AddressDragPart part) {
  switch (part) {
    case AddressDragPart::NameOnly:
      return "name";
    case AddressDragPart::AddressOnly:
      return "address";
    case AddressDragPart::Whole:
      break;
  }
  return "whole";
}

std::optional<AddressDragPart> PartFromName(const QString& name) {
  for (const AddressDragPart part :
       {AddressDragPart::Whole, AddressDragPart::NameOnly, AddressDragPart::AddressOnly}) {
    if (name == QLatin1String(PartName(part))) return part;
  }
  return std::nullopt;
}

QString PlainText(const AddressDrag& drag) {
  switch (drag.part) {
    case AddressDragPart::NameOnly:
      return drag.name;
    case AddressDragPart::AddressOnly:
      return drag.address;
    case AddressDragPart::Whole:
      break;
  }
  return drag.address.isEmpty() ? drag.name : drag.name + " <" + drag.address + ">";
}

std::optional<AddressDrag> FromPayload(const QByteArray& payload) {
  if (payload.size() > kMaximumPayload) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(payload);
  if (!document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const auto part = PartFromName(object.value("part").toString());
  if (!part) return std::nullopt;
  return MakeAddressDrag(*part, object.value("name").toString(),
                         object.value("address").toString());
}

}  // namespace

AddressDrag MakeAddressDrag(AddressDragPart part, const QString& name, const QString& address) {
  AddressDrag drag;
  drag.part = part;
  if (drag.CarriesName()) drag.name = name;
  if (drag.CarriesAddress()) drag.address = address;
  return drag;
}

QMimeData* EncodeAddressDrag(const AddressDrag& drag) {
  QJsonObject object;
  object.insert("part", QLatin1String(PartName(drag.part)));
  if (drag.CarriesName()) object.insert("name", drag.name);
  if (drag.CarriesAddress()) object.insert("address", drag.address);
  auto* data = new QMimeData;
  data->setData(kAddressDragMimeType, QJsonDocument(object).toJson(QJsonDocument::Compact));
  data->setText(PlainText(drag));
  return data;
}

std::optional<AddressDrag> DecodeAddressDrag(const QMimeData& data) {
  if (data.hasFormat(kAddressDragMimeType)) {
    if (auto drag = FromPayload(data.data(kAddressDragMimeType))) return drag;
  }
  if (!data.hasText()) return std::nullopt;
  const QString text = data.text().section('\n', 0, 0).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return MakeAddressDrag(AddressDragPart::NameOnly, text, QString());
}

}  // namespace tavro
