// The SOCKS5 list pages as a user meets them: the client's real main page and controller on an
// X display, fed BENCH_LINES (20,000) lines through the controller's answer handlers and an ASN
// table of BENCH_ASN (20,000) entries through its reader. Each action is driven through the
// window (clicks, keys one at a time, the list scrolled a step per frame) and measured by the
// window's frameSwapped times and a 1-ms timer on the GUI thread, whose longest gap is the
// stall. A second run of the same binary does the same with empty answers and an empty table;
// figures are printed as ratios to it.
//
// Without arguments the program is the conductor: it copies itself into a temporary folder
// (the ASN table is read from beside the program), runs the two runs there one after the other,
// each in its own process, and prints the table. "--run full|empty" is one run; it prints one
// line per action, or a line "fail\t..." and ends with 1.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "PageEngine.h"
#include "ProxyServerInfo.h"
#include "QmlRegistrations.h"
#include "SceneGraphChoice.h"
#include "UpdateInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "line_answers.h"

namespace {

constexpr int kRowHeight = 40;
// Where anything the client would send goes: an address of this machine where nothing listens.
const char* const kUnusedHost = "127.77.22.1";

int knob(const char* name, int fallback) {
  const int value = qEnvironmentVariableIntValue(name);
  return value > 0 ? value : fallback;
}

struct Knobs {
  int lines = knob("BENCH_LINES", 20000);
  int asn = knob("BENCH_ASN", 20000);
  int scrollStep = knob("BENCH_SCROLL_STEP", 800);
  int rounds = knob("BENCH_ROUNDS", 3);
};

// ---------------------------------------------------------------------------------------------
// One run: the page, its instruments and the actions.

// Counts the emissions of a notify signal of the page.
class Hits : public QObject {
  Q_OBJECT

 public:
  int count = 0;
 public slots:
  void hit() { ++count; }
};

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  const auto rank = std::size_t(std::ceil(share * double(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

class Run {
 public:
  Run(QApplication& app, bool full, const Knobs& knobs) : app_(app), full_(full), knobs_(knobs) {}

  // 0 when every action was measured.
  int exec();

 private:
  using Body = std::function<QString()>;  // empty when the action did what it should

  bool waitFor(const std::function<bool()>& done, int timeoutMs);
  // The next n frames swapped, at most timeoutMs from now.
  bool waitFrames(int n, int timeoutMs = 10000);
  // No frame for a while: the previous action's toast and animations have ended.
  void settle();
  bool measure(const char* name, const Body& body);

  QQuickItem* item(const char* name, QObject* below = nullptr) const;
  QPoint centreOf(QQuickItem* target) const;
  // A left click on the item's centre, with a frame asked for after it.
  QString click(const char* name, QObject* below = nullptr);
  // The text typed into the focused field, a key and a frame at a time.
  QString type(const QString& text);
  QString scrollThrough(const char* viewName);
  int rowsOf(const char* viewName) const;
  Hits* watch(const char* property);

  QApplication& app_;
  const bool full_;
  const Knobs knobs_;
  QQuickWindow* window_ = nullptr;
  QObject* root_ = nullptr;

  QElapsedTimer clock_;
  qint64 swaps_ = 0;
  qint64 lastSwapNs_ = 0;
  qint64 lastTickNs_ = 0;
  bool measuring_ = false;
  double largestGapMs_ = 0;
  std::vector<qint64> swapTimes_;
};

bool Run::waitFor(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QElapsedTimer waited;
  waited.start();
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || waited.elapsed() >= timeoutMs) loop.quit();
  });
  poll.start(1);
  loop.exec();
  return done();
}

bool Run::waitFrames(int n, int timeoutMs) {
  const qint64 target = swaps_ + n;
  return waitFor([&] { return swaps_ >= target; }, timeoutMs);
}

void Run::settle() {
  QQuickItem* toast = item("tipsRect");
  waitFor([&] { return (toast == nullptr || toast->opacity() == 0) && clock_.nsecsElapsed() - lastSwapNs_ > 300'000'000; },
          8000);
}

QQuickItem* Run::item(const char* name, QObject* below) const {
  // Breadth first over both trees (delegates have a visual parent only): the nearest item.
  std::vector<QObject*> level{below != nullptr ? below : root_};
  QSet<QObject*> seen(level.begin(), level.end());
  while (!level.empty()) {
    std::vector<QObject*> next;
    const auto visit = [&](QObject* child) {
      if (seen.contains(child)) return;
      seen.insert(child);
      next.push_back(child);
    };
    for (QObject* parent : level) {
      for (QObject* child : parent->children()) visit(child);
      if (auto* visual = qobject_cast<QQuickItem*>(parent))
        for (QQuickItem* child : visual->childItems()) visit(child);
    }
    for (QObject* candidate : next)
      if (candidate->objectName() == QLatin1String(name))
        if (auto* found = qobject_cast<QQuickItem*>(candidate)) return found;
    level.swap(next);
  }
  return nullptr;
}

QPoint Run::centreOf(QQuickItem* target) const {
  return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

QString Run::click(const char* name, QObject* below) {
  QQuickItem* target = item(name, below);
  if (target == nullptr) return QStringLiteral("no item named %1 on the page").arg(QLatin1String(name));
  if (!target->isVisible()) return QStringLiteral("%1 is not shown").arg(QLatin1String(name));
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centreOf(target));
  window_->update();
  if (!waitFrames(1)) return QStringLiteral("no frame within 10 s after the click on %1").arg(QLatin1String(name));
  return {};
}

QString Run::type(const QString& text) {
  for (const QChar key : text) {
    QTest::keyClick(window_, key.toLatin1());
    window_->update();
    if (!waitFrames(1)) return QStringLiteral("no frame within 10 s after the key '%1'").arg(key);
  }
  return {};
}

int Run::rowsOf(const char* viewName) const {
  QQuickItem* view = item(viewName);
  return view != nullptr ? view->property("count").toInt() : -1;
}

Hits* Run::watch(const char* property) {
  auto* hits = new Hits;
  hits->setParent(root_);
  QQmlProperty(root_, QLatin1String(property)).connectNotifySignal(hits, SLOT(hit()));
  return hits;
}

// From the top to the end of the list a full run would show, a step per frame: the empty run
// moves its (empty) content as far, so that both render the same number of frames.
QString Run::scrollThrough(const char* viewName) {
  QQuickItem* view = item(viewName);
  if (view == nullptr || !view->isVisible()) return QStringLiteral("%1 is not shown").arg(QLatin1String(viewName));
  const double end = std::max(0.0, double(knobs_.lines) * kRowHeight - view->height());
  const int steps = int(std::ceil(end / knobs_.scrollStep));
  for (int step = 1; step <= steps; ++step) {
    view->setProperty("contentY", std::min(end, double(step) * knobs_.scrollStep));
    window_->update();
    if (!waitFrames(1)) return QStringLiteral("no frame within 10 s at scroll step %1").arg(step);
  }
  if (full_ && std::abs(view->property("contentY").toDouble() - end) > 1)
    return QStringLiteral("%1 stopped at %2, not at its end %3")
        .arg(QLatin1String(viewName))
        .arg(view->property("contentY").toDouble())
        .arg(end);
  return {};
}

bool Run::measure(const char* name, const Body& body) {
  settle();
  swapTimes_.clear();
  largestGapMs_ = 0;
  const qint64 start = clock_.nsecsElapsed();
  lastTickNs_ = start;
  measuring_ = true;
  const QString failure = body();
  if (failure.isEmpty()) waitFor([] { return false; }, 200);  // what the action leaves to later frames
  const qint64 end = clock_.nsecsElapsed();
  measuring_ = false;
  if (!failure.isEmpty()) {
    std::printf("fail\t%s (%s run): %s\n", name, full_ ? "full" : "empty", qPrintable(failure));
    return false;
  }
  largestGapMs_ = std::max(largestGapMs_, (end - lastTickNs_) / 1e6);
  // The first interval runs from the input to the first frame: how long the screen stood still.
  std::vector<double> intervals;
  qint64 previous = start;
  for (const qint64 at : swapTimes_) {
    intervals.push_back((at - previous) / 1e6);
    previous = at;
  }
  std::printf("row\t%s\t%zu\t%.2f\t%.2f\t%.2f\t%.2f\n", name, intervals.size(), percentile(intervals, 0.5),
              percentile(intervals, 0.95), intervals.empty() ? std::nan("") : *std::max_element(intervals.begin(), intervals.end()),
              largestGapMs_);
  std::fflush(stdout);
  return true;
}

// A fixed area list of 120 countries (the search bar's country box), the same in both runs.
QJsonObject areaAnswer() {
  QJsonArray countries;
  const auto country = [](const QString& code, const QString& name) {
    QJsonArray states;
    for (int s = 0; s < 5; ++s) {
      QJsonArray cities;
      for (int t = 0; t < 5; ++t)
        cities.append(QJsonObject{{"code", QStringLiteral("C%1%2").arg(s).arg(t)},
                                  {"name", QStringLiteral("%1 City %2-%3").arg(name.left(3)).arg(s).arg(t)}});
      states.append(QJsonObject{{"code", QStringLiteral("S%1").arg(s)},
                                {"name", s == 0 ? QStringLiteral("Ohio") : QStringLiteral("%1 State %2").arg(name.left(3)).arg(s)},
                                {"city_list", cities}});
    }
    return QJsonObject{{"code", code}, {"name", name}, {"state_list", states}};
  };
  countries.append(country(QStringLiteral("US"), QStringLiteral("United States")));
  countries.append(country(QStringLiteral("DE"), QStringLiteral("Germany")));
  for (int i = 0; i < 118; ++i)
    countries.append(country(QStringLiteral("X%1").arg(i), QStringLiteral("Land %1").arg(i, 3, 10, QLatin1Char('0'))));
  return QJsonObject{{"code", 0}, {"data", countries}};
}

int Run::exec() {
  clock_.start();
  const int lines = full_ ? knobs_.lines : 0;
  const int asnEntries = full_ ? knobs_.asn : 0;

  Controller& c = *Controller::getInstance();
  c.identity.uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
  c.identity.localIp = QStringLiteral("127.0.0.1");
  c.files.cacheFilePath = QDir::homePath();
  UserInfo::getInstance()->userName = QStringLiteral("bench");
  UserInfo::getInstance()->expireUTC = uint(c.nowSecs() + 86400);
  c.setIsLogin(true);
  c.readASNInfo();
  if (c.searchAsn(QString()).size() != asnEntries) {
    std::printf("fail\tstart (%s run): the ASN table beside the program holds %d entries, not %d\n",
                full_ ? "full" : "empty", int(c.searchAsn(QString()).size()), asnEntries);
    return 1;
  }
  c.dealAreaList(areaAnswer(), true);
  const qint64 now = c.nowSecs();
  const QByteArray lineAnswer = benchAnswerOf(c, 0, lines, now, "data");
  const QByteArray todayAnswer = benchAnswerOf(c, 0, lines, now);

  QApplication::setFont(QFont(QStringLiteral("Microsoft YaHei")));
  registerQmlTypes();
  PageEngine pages(&app_);
  QQmlApplicationEngine& engine = pages.engine;
  engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
  if (engine.rootObjects().isEmpty() ||
      (window_ = qobject_cast<QQuickWindow*>(engine.rootObjects().first())) == nullptr) {
    std::printf("fail\tstart (%s run): the main page did not load\n", full_ ? "full" : "empty");
    return 1;
  }
  root_ = window_;
  pages.quickTool.setRootObjet(root_);

  QObject::connect(window_, &QQuickWindow::frameSwapped, window_, [this] {
    const qint64 at = clock_.nsecsElapsed();
    ++swaps_;
    lastSwapNs_ = at;
    if (measuring_) swapTimes_.push_back(at);
  }, Qt::DirectConnection);
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [this] {
    const qint64 at = clock_.nsecsElapsed();
    if (measuring_) largestGapMs_ = std::max(largestGapMs_, (at - lastTickNs_) / 1e6);
    lastTickNs_ = at;
  });
  ticker.start(1);

  window_->requestActivate();
  if (!waitFor([&] { return window_->isExposed() && swaps_ > 0; }, 30000)) {
    std::printf("fail\tstart (%s run): the window showed no frame within 30 s\n", full_ ? "full" : "empty");
    return 1;
  }
  waitFor([&] { return window_->isActive(); }, 5000);
  Hits* lineModel = watch("proxyListModel");
  Hits* todayModel = watch("todayListModel");
  QQuickItem* searchBar = item("searchBar");
  if (searchBar == nullptr) {
    std::printf("fail\tstart (%s run): the page has no search bar\n", full_ ? "full" : "empty");
    return 1;
  }
  const auto boxText = [&](const char* box) {
    QQuickItem* found = item(box, searchBar);
    return found != nullptr ? found->property("currentText").toString() : QString();
  };
  // Popups closed and the pointer off the lists, as between two things a user does: a click on
  // the empty end of the search bar's first row (a press outside a popup closes it).
  const auto rest = [&] {
    const QPoint at = searchBar->mapToScene(QPointF(searchBar->width() - 40, 18)).toPoint();
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at);
    window_->update();
    waitFrames(1);
  };

  const std::vector<std::pair<const char*, Body>> actions{
      {"line list answer",
       [&]() -> QString {
         dispatch(c, c.addresses.webDomain4Line + c.addresses.lineListRoute, QString(), lineAnswer);
         if (!waitFor([&] { return c.answersIdle(); }, 30000))
           return QStringLiteral("the line list answer was not handled within 30 s");
         window_->update();
         if (!waitFrames(1)) return QStringLiteral("no frame within 10 s");
         if (rowsOf("lineListView") != lines)
           return QStringLiteral("the line list shows %1 rows, not %2").arg(rowsOf("lineListView")).arg(lines);
         return {};
       }},
      {"today answer",
       [&]() -> QString {
         dispatch(c, c.addresses.webDomain + c.addresses.todayListRoute, QStringLiteral("0"), todayAnswer);
         if (!waitFor([&] { return c.answersIdle(); }, 30000))
           return QStringLiteral("the today answer was not handled within 30 s");
         window_->update();
         if (!waitFrames(1)) return QStringLiteral("no frame within 10 s");
         if (!waitFor([&] { return c.files.listWriter->idle(); }, 30000))
           return QStringLiteral("the today list's file was not written within 30 s");
         if (c.lists.proxyTodayServerInfoList.size() != lines)
           return QStringLiteral("the today list holds %1 lines, not %2")
               .arg(c.lists.proxyTodayServerInfoList.size())
               .arg(lines);
         return {};
       }},
      {"sort by ProxyIP",
       [&]() -> QString {
         const int before = lineModel->count;
         const QString clicked = click("lineListHead_ip");
         if (!clicked.isEmpty()) return clicked;
         return lineModel->count > before ? QString() : QStringLiteral("the header click handed the list no new rows");
       }},
      {"type in country box",
       [&]() -> QString {
         const QString typed = type(QStringLiteral("United States"));
         if (!typed.isEmpty()) return typed;
         return boxText("countryBox") == QLatin1String("United States")
                    ? QString()
                    : QStringLiteral("the country box reads \"%1\"").arg(boxText("countryBox"));
       }},
      {"type in ISP box",
       [&]() -> QString {
         const QString typed = type(QStringLiteral("Comcast"));
         if (!typed.isEmpty()) return typed;
         return boxText("ispBox") == QLatin1String("Comcast") ? QString()
                                                              : QStringLiteral("the ISP box reads \"%1\"").arg(boxText("ispBox"));
       }},
      {"scroll line list", [&] { return scrollThrough("lineListView"); }},
      {"open today tab",
       [&]() -> QString {
         const int before = todayModel->count;
         const QString clicked = click("todayListBtn");
         if (!clicked.isEmpty()) return clicked;
         if (todayModel->count == before) return QStringLiteral("the today tab showed no list");
         return rowsOf("listviewTodayIdView") == lines ? QString()
                                                       : QStringLiteral("the today view shows %1 rows, not %2")
                                                             .arg(rowsOf("listviewTodayIdView"))
                                                             .arg(lines);
       }},
      {"today search",
       [&]() -> QString {
         const QString clicked = click("searchBtn", searchBar);
         if (!clicked.isEmpty()) return clicked;
         int germany = 0;
         for (const LinePtr& line : c.lists.proxyTodayServerInfoList)
           germany += line->getCountry() == QLatin1String("Germany") ? 1 : 0;
         return rowsOf("listviewTodayIdView") == germany ? QString()
                                                         : QStringLiteral("the search shows %1 rows, not the %2 German lines")
                                                               .arg(rowsOf("listviewTodayIdView"))
                                                               .arg(germany);
       }},
      {"scroll today list", [&] { return scrollThrough("listviewTodayIdView"); }},
  };
  // What the user does between the measured actions: focus a box, pick the filter to search by.
  const std::map<std::string, std::function<QString()>> before{
      {"type in country box", [&] { return click("countryBox", searchBar); }},
      {"type in ISP box",
       [&] {
         rest();
         return click("ispBox", searchBar);
       }},
      {"scroll line list",
       [&] {
         rest();
         return QString();
       }},
      {"today search",
       [&]() -> QString {
         const QString clicked = click("countryBox", searchBar);
         if (!clicked.isEmpty()) return clicked;
         const QString typed = type(QStringLiteral("Germany"));
         rest();
         return typed;
       }},
      {"scroll today list",
       [&] {
         rest();
         return QString();
       }},
  };
  // What is done the first time whatever the lists hold (the toast's and the popups' first
  // showing, their glyphs), done once before the measured actions, alike in both runs, so that
  // the figures compare the lists' own work.
  const QString warm = [&]() -> QString {
    QJsonObject answer = QJsonDocument::fromJson(benchAnswerOf(c, 0, 0, now, "data")).object();
    c.dealProxyServerInfo(answer, QString());
    for (const char* box : {"countryBox", "ispBox"}) {
      const QString typed = click(box, searchBar) + type(QStringLiteral("x"));
      if (!typed.isEmpty()) return typed;
      rest();
    }
    const QString cleared = click("clearBtn", searchBar);
    settle();
    return cleared;
  }();
  if (!warm.isEmpty()) {
    std::printf("fail\twarm-up (%s run): %s\n", full_ ? "full" : "empty", qPrintable(warm));
    return 1;
  }
  for (const auto& [name, body] : actions) {
    const auto prepare = before.find(name);
    if (prepare != before.end()) {
      const QString failure = prepare->second();
      if (!failure.isEmpty()) {
        std::printf("fail\t%s (%s run), before it: %s\n", name, full_ ? "full" : "empty", qPrintable(failure));
        return 1;
      }
    }
    if (!measure(name, body)) return 1;
  }
  ticker.stop();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The conductor: both runs, the table.

struct RunFigures {
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> p95, stall;
};

// One run of the copy; false (with the reason printed) when it did not give every row.
bool conduct(const QString& program, bool full, RunFigures& figures) {
  QProcess run;
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  run.start(program, {QStringLiteral("--run"), full ? QStringLiteral("full") : QStringLiteral("empty")});
  const int limitMs = knob("BENCH_RUN_TIMEOUT", 1200) * 1000;
  if (!run.waitForFinished(limitMs)) {
    std::printf("the %s run did not end within %d s: stopped\n", full ? "full" : "empty", limitMs / 1000);
    run.kill();
    run.waitForFinished(5000);
    return false;
  }
  bool failed = run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0;
  for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.first() == "fail") {
      std::printf("%s\n", line.mid(5).constData());
      failed = true;
    } else if (fields.first() == "row" && fields.size() == 7) {
      const std::string name = fields[1].toStdString();
      if (std::find(figures.order.begin(), figures.order.end(), name) == figures.order.end())
        figures.order.push_back(name);
      figures.p95[name].push_back(fields[4].toDouble());
      figures.stall[name].push_back(fields[6].toDouble());
    }
  }
  if (failed && run.exitStatus() != QProcess::NormalExit)
    std::printf("the %s run crashed\n", full ? "full" : "empty");
  return !failed;
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

int conductor(const Knobs& knobs) {
  QTemporaryDir folder;
  const QString program = folder.filePath(QStringLiteral("list_pages_bench"));
  if (!folder.isValid() || !QFile::copy(QCoreApplication::applicationFilePath(), program)) {
    std::printf("cannot copy the program into a temporary folder\n");
    return 2;
  }
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto writeAsnTable = [&](int entries) {
    // Names as ASN tables hold them: a few words, a kind of network, a company form.
    static const char* const words[] = {"Comcast", "Verizon", "Charter", "Cox", "Frontier", "Windstream", "Altice",
                                        "Mediacom", "Telia", "Orange", "Vodafone", "Telefonica", "Deutsche", "Swisscom",
                                        "Proximus", "Telenor", "Elisa", "Rostelecom", "Bharti", "Reliance", "Chunghwa",
                                        "Hinet", "Optus", "Telstra", "Rogers", "Shaw", "Bell", "Videotron", "Claro",
                                        "Vivo", "Oi", "Movistar", "Tigo", "Digicel", "Liberty", "Zain", "Etisalat",
                                        "Ooredoo", "Safaricom", "Airtel"};
    static const char* const kinds[] = {"Cable", "Communications", "Telecom", "Networks", "Internet",
                                        "Broadband", "Fiber", "Hosting", "Data", "Mobile"};
    static const char* const forms[] = {"LLC", "Inc.", "Ltd", "GmbH", "S.A.", "AB"};
    QByteArray text;
    for (int i = 0; i < entries; ++i) {
      const int w = i % 40;
      const int k = i / 40 % 10;
      const int f = i / 400 % 6;
      text += QByteArray::number(1000 + i) + ',' + words[w] + ' ' + kinds[k] + ' ' + forms[f] + ' ' +
              QByteArray::number(i / 2400 + 1) + "\r\n";
    }
    QFile file(folder.filePath(QStringLiteral("asn.txt")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
  };

  RunFigures full;
  RunFigures empty;
  for (int round = 0; round < knobs.rounds; ++round) {
    // Alternating, so that neither run always has a machine warmed by the other.
    for (const bool isFull : round % 2 == 0 ? std::vector<bool>{false, true} : std::vector<bool>{true, false}) {
      if (!writeAsnTable(isFull ? knobs.asn : 0)) {
        std::printf("cannot write the ASN table beside the copy\n");
        return 2;
      }
      if (!conduct(program, isFull, isFull ? full : empty)) return 2;
    }
  }

  QFile loadFile(QStringLiteral("/proc/loadavg"));
  const QByteArray load = loadFile.open(QIODevice::ReadOnly) ? loadFile.readAll().trimmed() : QByteArray("?");
  std::printf("lines per answer: %d; ASN entries: %d; scroll step: %d px a frame; rounds: %d (medians); load "
              "average: %s\n",
              knobs.lines, knobs.asn, knobs.scrollStep, knobs.rounds, load.constData());
  std::printf("%-20s %10s %10s %6s %10s %10s %6s  %s\n", "action", "p95 full", "p95 empty", "ratio", "stall full",
              "stall empty", "ratio", "verdict");
  std::vector<std::string> missed;
  for (const std::string& name : full.order) {
    const double fullP95 = median(full.p95[name]);
    const double emptyP95 = median(empty.p95[name]);
    const double fullStall = median(full.stall[name]);
    const double emptyStall = median(empty.stall[name]);
    const double p95Ratio = fullP95 / emptyP95;
    const double stallRatio = fullStall / emptyStall;
    const bool scroll = name.rfind("scroll", 0) == 0;
    QStringList misses;
    if (scroll && !(p95Ratio <= 1.5)) misses << QStringLiteral("p95 > 1.5x");
    if (!(stallRatio <= 4)) misses << QStringLiteral("stall > 4x");
    if (!misses.isEmpty()) missed.push_back(name + " (" + misses.join(QStringLiteral(", ")).toStdString() + ")");
    std::printf("%-20s %10.1f %10.1f %6.2f %10.1f %10.1f %6.2f  %s\n", name.c_str(), fullP95, emptyP95, p95Ratio,
                fullStall, emptyStall, stallRatio, misses.isEmpty() ? "met" : qPrintable(misses.join(", ")));
  }
  std::printf("targets: scrolling p95 frame time <= 1.5x the empty run's; longest stall of each action <= 4x\n");
  if (missed.empty() && !full.order.empty()) {
    std::printf("targets met\n");
    return 0;
  }
  std::string list;
  for (const std::string& name : missed) list += (list.empty() ? "" : "; ") + name;
  std::printf("targets NOT met: %s\n", list.c_str());
  return 1;
}

// The client's service settings with every host this machine's unused address.
bool writeLocalServiceSettings(const QString& path) {
  QFile source(qEnvironmentVariable("ORV_SERVICE_CONFIG"));
  QJsonObject settings =
      source.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(source.readAll()).object() : QJsonObject();
  const QString host = QLatin1String(kUnusedHost);
  for (const QString& key : settings.keys()) {
    if (!settings.value(key).isString() || settings.value(key).toString().isEmpty()) continue;
    if (key.endsWith(QLatin1String("_host")) || key.startsWith(QLatin1String("gateway")))
      settings.insert(key, host);
    else if (key == QLatin1String("network_test"))
      settings.insert(key, host + QStringLiteral(":53"));
    else if (key.endsWith(QLatin1String("_url")) || key == QLatin1String("web_site"))
      settings.insert(key, QStringLiteral("http://%1/").arg(host));
  }
  QFile target(path);
  const QByteArray bytes = QJsonDocument(settings).toJson();
  return target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  const Knobs knobs;
  if (argc < 3 || qstrcmp(argv[1], "--run") != 0) {
    QCoreApplication app(argc, argv);
    return conductor(knobs);
  }
  const bool full = qstrcmp(argv[2], "full") == 0;

  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
  const QString settings = home.filePath(QStringLiteral("service.json"));
  if (!writeLocalServiceSettings(settings)) {
    std::printf("fail\tstart: cannot write the service settings\n");
    return 1;
  }
  qputenv("ORV_SERVICE_CONFIG", settings.toLocal8Bit());
  // As the client sets itself up on a 1920 x 1080 screen.
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  qputenv("QT_SCALE_FACTOR", "1");
  qputenv("QSG_RENDER_LOOP", "basic");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setOrganizationName(QStringLiteral("Orvanet"));
  QApplication app(argc, argv);
  // The client's log lines are part of the work but not printed (BENCH_VERBOSE=1 prints them);
  // warnings are.
  static const bool verbose = qEnvironmentVariableIntValue("BENCH_VERBOSE") > 0;
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (verbose || type >= QtWarningMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  QOffscreenSurface surface;
  QOpenGLContext glContext;
  chooseSceneGraphBackend(surface, glContext);

  int code = Run(app, full, knobs).exec();
  delete Controller::getInstance();
  delete UpdateInfo::getInstance();
  delete UserInfo::getInstance();
  return code;
}

#include "list_pages_bench.moc"
