// The list-file writer's thread: files written in the order they were asked for, a failed write
// counted without holding up the rest, and what is queued written before the writer ends.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "PayloadCipher.h"
#include "TestMain.h"
#include "controller/state/ListFileWriter.h"

namespace {

PayloadCipher testCipher() {
  PayloadCipher cipher;
  cipher.setKey(QStringLiteral("pyjhtsswi.cde"));
  return cipher;
}

// count lines named first, first+1, ...
ListFileWriter::Job jobOf(const QString& path, int first, int count) {
  ListFileWriter::Job job;
  job.path = path;
  job.cipher = testCipher();
  QVector<LineFileRecord> records;
  for (int i = 0; i < count; ++i) {
    LineFileRecord record;
    record.id = first + i;
    record.ip = QStringLiteral("10.0.%1.%2").arg((first + i) / 256).arg((first + i) % 256);
    records.append(record);
  }
  job.lines = records;
  return job;
}

// The ids the file holds, in order; empty when there is no such file.
QList<int> idsIn(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<int> ids;
  for (const QJsonValue& value : QJsonDocument::fromJson(testCipher().decrypt(file.readAll())).array())
    ids << value.toObject().value(QStringLiteral("id")).toInt();
  return ids;
}

QList<int> range(int first, int count) {
  QList<int> ids;
  for (int i = 0; i < count; ++i) ids << first + i;
  return ids;
}

}  // namespace

class ListFileWriterTest : public QObject {
  Q_OBJECT

 private slots:
  void writesInTheOrderAsked() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.json"));
    const QString b = dir.filePath(QStringLiteral("b.json"));
    ListFileWriter writer;
    QVERIFY(writer.idle());
    // Larger jobs first, so that later, smaller ones would finish first if anything ran them aside.
    for (int round = 0; round < 20; ++round) {
      writer.write(jobOf(a, round * 1000, 2000 - round * 100));
      writer.write(jobOf(b, round * 1000 + 1, 20 - round));
    }
    QVERIFY(writer.waitIdle(20000));
    QCOMPARE(idsIn(a), range(19000, 100));
    QCOMPARE(idsIn(b), range(19001, 1));
    QCOMPARE(writer.failures(), 0);
  }

  void aFailedWriteIsCountedAndTheRestGoOn() {
    QTemporaryDir dir;
    ListFileWriter writer;
    writer.write(jobOf(dir.filePath(QStringLiteral("missing/a.json")), 0, 3));
    writer.write(jobOf(dir.filePath(QStringLiteral("b.json")), 7, 2));
    QVERIFY(writer.waitIdle(10000));
    QCOMPARE(writer.failures(), 1);
    QCOMPARE(idsIn(dir.filePath(QStringLiteral("b.json"))), range(7, 2));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));
  }

  void theEndWritesWhatIsQueued() {
    QTemporaryDir dir;
    {
      ListFileWriter writer;
      writer.write(jobOf(dir.filePath(QStringLiteral("big.json")), 0, 20000));
      writer.write(jobOf(dir.filePath(QStringLiteral("small.json")), 5, 1));
    }
    QCOMPARE(idsIn(dir.filePath(QStringLiteral("big.json"))), range(0, 20000));
    QCOMPARE(idsIn(dir.filePath(QStringLiteral("small.json"))), range(5, 1));
    ListFileWriter unused;  // never started: nothing to wait for
    QVERIFY(unused.idle());
  }
};

ORV_QTEST_MAIN(ListFileWriterTest)
#include "ListFileWriterTest.moc"
