// The line lists with answers of BENCH_LINES (50,000) lines through the real controller code: a
// line list, a today answer merged into a list of as many lines (half its IPs known), a favourite
// refresh, each handed to the reply dispatcher as a reply's body, then sortByIp and
// searchTodayList. Each step runs on the GUI thread's event loop with a 1-ms timer beside it; the
// largest gap between two of its ticks is the longest stall. The reference is
// QJsonDocument::fromJson of the same bytes, in the same run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/state/LineView.h"
#include "controller/logic/inventory.h"
#include "line_answers.h"

namespace {

double baselineMs(const QByteArray& bytes) {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer clock;
    clock.start();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    runs.push_back(clock.nsecsElapsed() / 1e6);
    if (!document.isObject()) std::abort();
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

struct Step {
  const char* name;
  QByteArray bytes;  // the answer's bytes; empty: the reference of the today answer
  std::function<void()> run;
  double ms = 0;
  double stallMs = 0;
  bool available = true;
  // Shown apart, counted in neither figure: a share of the step before, or a warm-up.
  bool part = false;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
  QGuiApplication app(argc, argv);
  // The per-line log lines are kept (they are part of the work) but not printed.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type >= QtWarningMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  const int lines = qEnvironmentVariableIntValue("BENCH_LINES") > 0
                        ? qEnvironmentVariableIntValue("BENCH_LINES")
                        : 50000;

  Controller& c = *Controller::getInstance();
  c.identity.uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
  c.identity.localIp = QStringLiteral("127.0.0.1");
  c.files.cacheFilePath = home.path();
  UserInfo::getInstance()->userName = QStringLiteral("bench");
  UserInfo::getInstance()->expireUTC = uint(c.nowSecs() + 86400);
  const qint64 now = c.nowSecs();

  // The today list before the answer: half of it the answer lists (the even lines), half not.
  for (int i = 0; i < lines; ++i) {
    const LinePtr line = makeLine();
    const int n = i % 2 == 0 ? i : lines + i;
    line->setIp(benchIpOf(n));
    line->setSn(c.files.payloadCipher.encrypt(QStringLiteral("sn-%1").arg(n)));
    line->setBindTime(now - 5000);
    c.lists.proxyTodayServerInfoList.append(line);
  }
  for (int i = 0; i < lines; i += 2) {
    const LinePtr line = makeLine();
    line->setIp(benchIpOf(i + 1));
    c.lists.proxyFavouriteInfoList.append(line);
  }

  std::vector<Step> steps;
  const QByteArray lineList = benchAnswerOf(c, 0, lines, now, "data");
  // Unmeasured: the answer worker's first answer also grows its thread's heap, which the
  // reference's (and the GUI thread's) is past; the measured line list then replaces a list, as a
  // refresh does.
  steps.push_back({"  warm-up: line list", lineList, [&] {
                     dispatch(c, c.addresses.webDomain4Line + c.addresses.lineListRoute, QString(),
                              lineList);
                   }});
  steps.back().part = true;
  steps.push_back({"line list", lineList, [&] {
                     dispatch(c, c.addresses.webDomain4Line + c.addresses.lineListRoute, QString(),
                              lineList);
                   }});
  const QByteArray today = benchAnswerOf(c, 0, lines, now);
  steps.push_back({"today merge", today, [&] {
                     dispatch(c, c.addresses.webDomain + c.addresses.todayListRoute,
                              QStringLiteral("0"), today);
                   }});
  // What of the merge its list file takes: the image, the cipher and the write.
  steps.push_back({"  of it: list file", {}, [&] { c.saveTodayList(); }});
  steps.back().part = true;
  const QByteArray favourites = benchAnswerOf(c, 0, lines, now);
  steps.push_back({"favourite refresh", favourites, [&] {
                     dispatch(c, c.addresses.webDomain + c.addresses.favouriteInfoRoute, QString(),
                              favourites);
                   }});
  // The line list's lines come in position order, which is not their IP text's order.
  steps.push_back({"sortByIp", {}, [&] {
                     if (qobject_cast<LineView*>(c.sortByIp())->length() != c.lists.proxyServerInfoList.size())
                       std::abort();
                   }});
  steps.push_back({"searchTodayList", {}, [&] {
                     c.searchTodayList(QStringLiteral("United"), QString(), QString(), QString(),
                                       QStringLiteral("10.0"), QStringLiteral("10.255"));
                   }});

  // Each step in its own turn of the event loop, with the 1-ms timer ticking between them.
  QElapsedTimer sinceTick;
  double largestGap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    largestGap = std::max(largestGap, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
  });
  std::size_t next = 0;
  std::function<void()> runNext;
  // A step ends when its answer has been handled (parsed on the answer worker, then applied)
  // and the list files it asked for are written too; the event loop runs meanwhile, so that the
  // ticks go on measuring the GUI thread.
  QElapsedTimer stepClock;
  Step* current = nullptr;
  std::function<void()> awaitFiles = [&] {
    if (!c.answersIdle() || !c.files.listWriter->idle()) {
      QTimer::singleShot(1, awaitFiles);
      return;
    }
    current->ms = stepClock.nsecsElapsed() / 1e6;
    QTimer::singleShot(30, runNext);
  };
  runNext = [&] {
    if (next > 0) steps[next - 1].stallMs = largestGap;
    if (next == steps.size()) {
      app.quit();
      return;
    }
    Step& step = steps[next++];
    // Settle, then start the step with a fresh gap.
    QTimer::singleShot(30, [&step, &largestGap, &sinceTick, &runNext, &stepClock, &current, &awaitFiles] {
      largestGap = 0;
      sinceTick.restart();
      QTimer::singleShot(0, [&step, &runNext, &stepClock, &current, &awaitFiles] {
        if (!step.available) {
          QTimer::singleShot(30, runNext);
          return;
        }
        stepClock.start();
        current = &step;
        step.run();
        awaitFiles();
      });
    });
  };
  sinceTick.start();
  ticker.start(1);
  QTimer::singleShot(0, runNext);
  app.exec();

  const double todayBaseline = baselineMs(today);
  const double perLineBaseline = todayBaseline / lines;
  std::printf("lines per answer: %d; reference: QJsonDocument::fromJson of the today answer, %.1f ms (%.2f us per line)\n",
              lines, todayBaseline, perLineBaseline * 1000);
  std::printf("%-20s %12s %14s %14s %14s\n", "step", "ms", "us per line", "x reference", "stall x parse");
  double wholeMs = 0;
  double longestStall = 0;
  for (const Step& step : steps) {
    if (!step.available) {
      std::printf("%-20s %12s %14s %14s %14s\n", step.name, "n/a", "n/a", "n/a", "n/a");
      continue;
    }
    const double reference = step.bytes.isEmpty() ? todayBaseline : baselineMs(step.bytes);
    if (!step.part) {
      wholeMs += step.ms;
      longestStall = std::max(longestStall, step.stallMs / reference);
    }
    std::printf("%-20s %12.1f %14.2f %14.2f %14.2f\n", step.name, step.ms, step.ms * 1000 / lines,
                step.ms / reference, step.stallMs / reference);
  }
  const double wholeRatio = wholeMs / todayBaseline;
  std::printf("whole: %.2f x the reference per line (target <= 15); longest stall %.2f x the parse "
              "(target <= 3)\n",
              wholeRatio, longestStall);
  const bool met = wholeRatio <= 15 && longestStall <= 3;
  std::printf("%s\n", met ? "targets met" : "targets NOT met");
  return met ? 0 : 1;
}
