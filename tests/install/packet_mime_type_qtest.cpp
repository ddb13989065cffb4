// The packet types installed for the desktop: once update-mime-database has
// put them into a data directory's MIME database, Qt names a QWK packet and a
// REP packet by their extension in any case, and other files as before.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kQwkType = QStringLiteral("application/x-qwk-packet");
const QString kRepType = QStringLiteral("application/x-rep-packet");

class PacketMimeTypeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void namesPacketFiles_data();
  void namesPacketFiles();
  void namesPacketsByNameAlone_data();
  void namesPacketsByNameAlone();

 private:
  QTemporaryDir dataHome_;
};

// The installed file goes into a data home of its own, which Qt reads before
// the system's directories; nothing asked the database anything before.
void PacketMimeTypeTest::initTestCase() {
  QVERIFY(dataHome_.isValid());
  const QString packages = dataHome_.filePath(QStringLiteral("mime/packages"));
  QVERIFY(QDir().mkpath(packages));
  QVERIFY(QFile::copy(QStringLiteral(TAVRO_INSTALLED_MIME_FILE), packages + "/tavro.xml"));
  QProcess update;
  update.start(QStringLiteral("update-mime-database"), {dataHome_.filePath(QStringLiteral("mime"))});
  QVERIFY2(update.waitForFinished(60000), "update-mime-database did not end");
  QVERIFY2(update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0,
           update.readAllStandardError().constData());
  qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.path()));

  // Real packets under the names a BBS and a web browser give them.
  const QString fixture = QStringLiteral(TAVRO_FIXTURE_DIR "/DEMO1.QWK");
  for (const char* name : {"DEMO1.QWK", "demo1.qwk", "Demo1.Qwk", "DEMO1.ZIP"}) {
    QVERIFY(QFile::copy(fixture, dataHome_.filePath(QString::fromLatin1(name))));
  }
}

void PacketMimeTypeTest::namesPacketFiles_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("type");
  QTest::newRow("upper case") << "DEMO1.QWK" << kQwkType;
  QTest::newRow("lower case") << "demo1.qwk" << kQwkType;
  QTest::newRow("mixed case") << "Demo1.Qwk" << kQwkType;
  QTest::newRow("the same zip named as a zip") << "DEMO1.ZIP" << "application/zip";
}

void PacketMimeTypeTest::namesPacketFiles() {
  QFETCH(QString, file);
  QFETCH(QString, type);
  const QMimeType found = QMimeDatabase().mimeTypeForFile(dataHome_.filePath(file));
  QCOMPARE(found.name(), type);
  if (type == kQwkType) QCOMPARE(found.comment(), QStringLiteral("QWK mail packet"));
}

void PacketMimeTypeTest::namesPacketsByNameAlone_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("type");
  QTest::newRow("QWK packet") << "LAKESIDE.QWK" << kQwkType;
  QTest::newRow("REP packet") << "LAKESIDE.REP" << kRepType;
  QTest::newRow("REP packet, lower case") << "lakeside.rep" << kRepType;
  QTest::newRow("reply file") << "LAKESIDE.MSG" << "";
  QTest::newRow("extension in the middle") << "LAKESIDE.QWK.TXT" << "text/plain";
}

void PacketMimeTypeTest::namesPacketsByNameAlone() {
  QFETCH(QString, name);
  QFETCH(QString, type);
  const QMimeType found = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  if (type.isEmpty()) {
    QVERIFY2(found.name() != kQwkType && found.name() != kRepType, qPrintable(found.name()));
  } else {
    QCOMPARE(found.name(), type);
  }
}

}  // namespace

QTEST_GUILESS_MAIN(PacketMimeTypeTest)
#include "packet_mime_type_qtest.moc"
