#include <QMimeData>
#include <QtTest>
#include <memory>

#include "reader/addressbook/windows/address_drag.h"

namespace tavro {

class AddressDragTest : public QObject {
  Q_OBJECT

 private slots:
  // Each part survives the trip through the MIME data, the fields it does
  // not drag left out even when the entry has them, and other programs get
  // the dragged text.
  void PartsRoundTrip_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("entryAddress");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("plainText");
    const QString name = "J\u00f6rg M\u00fcller";
    QTest::newRow("whole") << int(AddressDragPart::Whole) << "1:234/56" << name << "1:234/56"
                           << name + " <1:234/56>";
    QTest::newRow("whole without address")
        << int(AddressDragPart::Whole) << "" << name << "" << name;
    QTest::newRow("name only") << int(AddressDragPart::NameOnly) << "1:234/56" << name << ""
                               << name;
    QTest::newRow("address only") << int(AddressDragPart::AddressOnly) << "1:234/56"
                                  << ""
                                  << "1:234/56"
                                  << "1:234/56";
  }
  void PartsRoundTrip() {
    QFETCH(int, part);
    QFETCH(QString, entryAddress);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, plainText);
    const auto dragPart = static_cast<AddressDragPart>(part);
    const std::unique_ptr<QMimeData> data(
        EncodeAddressDrag(MakeAddressDrag(dragPart, "J\u00f6rg M\u00fcller", entryAddress)));
    QVERIFY(data->hasFormat(kAddressDragMimeType));
    QCOMPARE(data->text(), plainText);

    const auto drag = DecodeAddressDrag(*data);
    QVERIFY(drag.has_value());
    QCOMPARE(int(drag->part), part);
    QCOMPARE(drag->name, name);
    QCOMPARE(drag->address, address);
    QCOMPARE(drag->CarriesName(), dragPart != AddressDragPart::AddressOnly);
    QCOMPARE(drag->CarriesAddress(), dragPart != AddressDragPart::NameOnly);
  }

  // Plain text from elsewhere is a name; data under the address type that
  // is not ours falls back to the text, or to nothing.
  void ForeignData_data() {
    QTest::addColumn<QByteArray>("payload");  // empty: no address type
    QTest::addColumn<QString>("text");        // empty: no text
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QString>("name");
    QTest::newRow("text") << QByteArray() << "  Joe Sysop \r\nsecond line" << true << "Joe Sysop";
    QTest::newRow("blank text") << QByteArray() << " \n" << false << "";
    QTest::newRow("nothing") << QByteArray() << "" << false << "";
    QTest::newRow("not json, with text")
        << QByteArray("name=x") << "Fallback" << true << "Fallback";
    QTest::newRow("not json") << QByteArray("\x01\x02") << "" << false << "";
    QTest::newRow("unknown part") << QByteArray(R"({"part":"notes","name":"x"})") << "" << false
                                  << "";
    QTest::newRow("array") << QByteArray(R"(["whole","x","y"])") << "" << false << "";
    QTest::newRow("oversized") << QByteArray(R"({"part":"whole","name":")") +
                                      QByteArray(5000, 'a') + "\"}"
                               << "" << false << "";
  }
  void ForeignData() {
    QFETCH(QByteArray, payload);
    QFETCH(QString, text);
    QFETCH(bool, decoded);
    QFETCH(QString, name);
    QMimeData data;
    if (!payload.isEmpty()) data.setData(kAddressDragMimeType, payload);
    if (!text.isEmpty()) data.setText(text);
    const auto drag = DecodeAddressDrag(data);
    QCOMPARE(drag.has_value(), decoded);
    if (!drag) return;
    QCOMPARE(int(drag->part), int(AddressDragPart::NameOnly));
    QCOMPARE(drag->name, name);
    QVERIFY(drag->address.isEmpty());
  }

  // A payload naming the name part keeps no address someone put beside it.
  void PayloadKeepsOnlyItsPart() {
    QMimeData data;
    data.setData(kAddressDragMimeType, R"({"part":"name","name":"Al","address":"1:1/1"})");
    const auto drag = DecodeAddressDrag(data);
    QVERIFY(drag.has_value());
    QCOMPARE(drag->name, QString("Al"));
    QVERIFY(drag->address.isEmpty());
  }
};

}  // namespace tavro

QTEST_MAIN(tavro::AddressDragTest)
#include "address_drag_qtest.moc"
