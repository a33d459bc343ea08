// The pure work of large answers on several threads: results in entry order, each made once,
// and a worker that does not finish in time never holds up the caller past its patience.
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

#include "TestMain.h"
#include "controller/logic/parallelmap.h"

class ParallelMapTest : public QObject {
  Q_OBJECT

 private slots:
  void resultsInEntryOrder_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("parallelFrom");
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("one thread") << 3000 << 4000;
    QTest::newRow("threads, a piece and a bit") << 257 << 1;
    QTest::newRow("threads, many pieces") << 20000 << 1;
  }
  void resultsInEntryOrder() {
    QFETCH(int, count);
    QFETCH(int, parallelFrom);
    auto calls = std::make_shared<std::atomic<int>>(0);
    const std::vector<QString> made = mapInParallel<QString>(
        count, [calls](int i) {
          ++*calls;
          return QString::number(i * 3);
        },
        parallelFrom);
    QCOMPARE(int(made.size()), count);
    for (int i = 0; i < count; ++i) QCOMPARE(made[std::size_t(i)], QString::number(i * 3));
    QCOMPARE(calls->load(), count);
  }

  // Workers that stall: the caller makes their pieces itself once its patience is out.
  void stalledWorkersAreNotWaitedFor() {
    const std::thread::id caller = std::this_thread::get_id();
    auto late = std::make_shared<std::atomic<int>>(0);
    QElapsedTimer clock;
    clock.start();
    const std::vector<int> made = mapInParallel<int>(
        2000, [caller, late](int i) {
          // The caller leaves the workers time to take pieces, which then stall.
          thread_local bool stalled = false;
          if (!stalled) {
            stalled = true;
            const bool worker = std::this_thread::get_id() != caller;
            std::this_thread::sleep_for(std::chrono::milliseconds(worker ? 3000 : 300));
            if (worker) ++*late;
          }
          return i + 1;
        },
        1, std::chrono::milliseconds(50));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(late->load(), 0);
    for (int i = 0; i < 2000; ++i) QCOMPARE(made[std::size_t(i)], i + 1);
    // The late workers end on their own, on a job they still hold.
    QTRY_VERIFY_WITH_TIMEOUT(late->load() >= 1, 10000);
    QTest::qWait(500);
  }
};

ORV_QTEST_MAIN(ParallelMapTest)
#include "ParallelMapTest.moc"
