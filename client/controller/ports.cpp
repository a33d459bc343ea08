// The local port table, the port range, freeing ports in the engine and the one-minute
// housekeeping that keeps the table in step with the lines and with other programs.
#include "platform/Ports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

#include "FreeMemory.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "UserInfo.h"
#include "controller/helpers.h"
#include "controller/logic/housekeeping.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/sampledlog.h"
#include "controller/portlogic.h"
#include "platform/Processes.h"

namespace {

// Three places must agree on who holds a port: the table portInfoList, which owns its records; the
// view portInfoList2, which mixes table records with ones it made itself; and the bind port in
// each line. Requests to free ports go to the engine, and the deal... handlers clear lines,
// records and list files once it agrees. The minute's housekeeping instead clears its side as it
// sends the request. Looks at the ports other programs hold are numbered, so that a late result
// cannot overwrite a newer one.
constexpr int kReturnFreeMemoryAfterMs = 30000;

// The cast gives null for a null object or another type, so callers test the line: a used entry
// may have none.
ProxyServerInfo* lineOf(QObject* object) { return qobject_cast<ProxyServerInfo*>(object); }
PortInfo* entryOf(QObject* object) { return qobject_cast<PortInfo*>(object); }

// Frees a table or view entry and unbinds the line it refers to.
void releaseEntry(PortInfo* entry) {
  // The line must be reached before setLineInfo(nullptr) below cuts the entry's reference to it.
  if (auto* line = lineOf(entry->getLineInfo())) {
    qDebug() << "bindPort" << entry->getPort() << "set 0";
    line->setBindPort(0);
  }
  entry->setUsed(false);
  entry->setLineInfo(nullptr);
}

// Only a line that held a port says so in the log: a free-all passes every line of every list.
void resetLine(ProxyServerInfo* line) {
  if (line->getBindPort() != 0) qDebug() << "bindPort" << line->getBindPort() << "set 0";
  line->setBindPort(0);
}

}  // namespace

// The entry has no parent, so dropPortEntries has to delete it. Usable is only a starting value
// until markOtherProcPorts has judged the port.
PortInfo* Controller::newPortEntry(int port) {
  auto* entry = new PortInfo();
  entry->setPort(port);
  entry->setUsed(false);
  entry->setUsable(true);
  entry->setLineInfo(nullptr);
  entry->setOperateTime(0);
  return entry;
}

// Records go from the end, so those below from keep their place and their bindings; from 0 empties
// the table.
void Controller::dropPortEntries(int from) {
  while (ports.portInfoList.size() > from) {
    QObject* dropped = ports.portInfoList.takeLast();
    // The view refers to table records without owning them; it lets go of a dropped one too.
    ports.portInfoList2.removeAll(dropped);
    // Deletion waits for the event loop, so code further up the call chain that still holds the
    // pointer does not lose it at once.
    dropped->deleteLater();
  }
}

// Fits the table to startPort and portNum. With the same start port it only grows or shrinks at
// the end, so the remaining entries keep their lines: 10 entries from 40000 with portNum 12 gain
// 40010 and 40011. Another start port shifts each position's port, so the table is rebuilt and
// bound lines are looked up again.
void Controller::createPortInfoList() {
  qDebug() << "proxty used 2 port:" << engine.apiPort << engine.programPort;
  qDebug() << "portInfoList.size()" << ports.portInfoList.size();
  const int count = qMax(0, ports.portNum);
  const bool moved = !ports.portInfoList.isEmpty() &&
                     entryOf(ports.portInfoList.first())->getPort() != ports.startPort;
  if (ports.portInfoList.isEmpty() || moved) {
    const bool relink = moved;
    dropPortEntries(0);
    for (int i = 0; i < count; ++i) {
      const int port = ports.startPort + i;
      PortInfo* entry = newPortEntry(port);
      if (relink) {
        // A line bound to the port in a today list stays bound; the unlimited line wins.
        for (const LineList* today :
             {&lists.proxyTodayServerInfoList, &lists.proxyTodayUnlimtSerList}) {
          for (const LinePtr& line : *today) {
            // The break further down ends the search of this list only. The unlimited list is
            // searched second, so its line overwrites one found in the first.
            if (line->getBindPort() != port) continue;
            entry->setUsed(true);
            entry->holdLine(line);
            entry->setOperateTime(uint(line->getBindTime()));
            break;
          }
        }
      }
      ports.portInfoList.append(entry);
    }
  } else if (count > ports.portInfoList.size()) {
    for (int i = ports.portInfoList.size(); i < count; ++i)
      ports.portInfoList.append(newPortEntry(ports.startPort + i));
  } else {
    dropPortEntries(count);
  }
  // Fresh entries all say usable until this look. It runs on the calling thread, so the marks are
  // right when the method returns.
  detectOtherProcPort();
  qDebug() << "this->portInfoList size = " << ports.portInfoList.size();
}

// Only asks the engine; the table and lines stay as they are here. The port travels along as the
// tag from which dealFreeOneProxyPort learns what was freed, as it takes the number from there and
// not from the answer.
void Controller::freeOneProxyPort(int port) {
  if (port == 0) {
    qDebug() << "free 0 err";
    return;
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  httpRequestFormdate(addresses.localApiBase + addresses.delPortSessionRoute, form,
                      QString::number(port), false);
}

// Frees all ports with one request, so no port and no tag are sent; dealFreeProxyPort does the
// local clearing.
void Controller::freeProxyPort() {
  httpRequestFormdate(addresses.localApiBase + addresses.freedProxyPortRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), false);
}

void Controller::resetPort(const QString& startPort, const QString& portNum) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("start_port"), startPort.toUtf8());
  addFormData(form, QStringLiteral("port_num"), portNum.toUtf8());
  httpRequestFormdate(addresses.localApiBase + addresses.resetPortRoute, form, QString(), true);
}

// Returns either the refusal, with nothing changed, or the availability report of the accepted
// range. Text that is no number reads as 0, so such a count is refused by the check for less than
// 1.
QString Controller::setPortNumStr(const QString& start, const QString& count) {
  const int first = start.toInt();
  const int number = count.toInt();
  const QString refusal =
      portRangeRefusal(start, first, count, number, ports.minPort, ports.maxPort);
  if (!refusal.isEmpty()) return refusal;
  ports.startPort = first;
  ports.portNum = number;
  // The end is exclusive and has 16 bits: 65000 with 536 ports ends at 65536, which becomes 0, and
  // the report takes that as running through 65535.
  const QString report =
      checkAvailableTcpPort(quint16(first), quint16((first + number) % 65536)).join(QString());
  resetPort(QString::number(first), QString::number(number));
  // Has to follow the two assignments above, because the table is built from the stored range and
  // not from arguments.
  createPortInfoList();
  saveConfigToFile();
  return report;
}

// The report excludes end itself. It searches the held ports by halving, so usedTcpPorts must
// deliver them ascending.
QStringList Controller::checkAvailableTcpPort(quint16 start, quint16 end) {
  const qint64 enginePid = processIdByName(engine.engineExeName);
  qDebug() << "PID local proxy:" << enginePid << "exeName=" << engine.engineExeName;
  return portAvailabilityReport(start, end, platform::usedTcpPorts(enginePid));
}

qint64 Controller::processIdByName(const QString& exeName) const {
  return platform::runningPid(exeName, programPathOf(exeName));
}

// Deletes just the records the view made for itself; those also found in the table belong to the
// table. It must run before the view is refilled, or the pointers to its own records would be
// lost.
void Controller::releaseViewRecords() {
  for (QObject* record : qAsConst(ports.portInfoList2))
    if (!ports.portInfoList.contains(record)) record->deleteLater();
  ports.portInfoList2.clear();
}

// Builds the view from the bound lines, then adds the table entries whose port no line took, drops
// repeated ports and sorts. With a table of free ports 40000 to 40003 and a line bound to 40002,
// the result is 40002, 40000, 40001, 40003. A line bound outside the table's range is listed too.
QList<QObject*> Controller::makePortForwordList() {
  releaseViewRecords();
  QSet<int> taken;
  struct Source {
    const LineList* lines;
    QString planType;
    bool skipExpired;
  };
  // The order matters: when two lines claim one port, the record from the earlier list survives
  // the duplicate check below. The static IP lists are taken without the expiry test.
  for (const Source& source : {Source{&lists.proxyTodayServerInfoList, PlanKind::socks5, true},
                               Source{&lists.proxyTodayUnlimtSerList, PlanKind::s5Unlimited, true},
                               Source{&lists.proxyTodayResidSerList, PlanKind::s5Resid, true},
                               Source{&staticIps.proxyTodayISPList, PlanKind::isp, false},
                               Source{&staticIps.proxyTodayDCList, PlanKind::dc, false}}) {
    for (const LinePtr& line : *source.lines) {
      // A line counts as bound only with both a port and a bind time.
      if (line->getBindPort() == 0 || line->getBindTime() == 0) continue;
      if (source.skipExpired && line->getIsExpired()) continue;
      auto* record = new PortInfo();
      record->setUsable(true);
      record->setPort(line->getBindPort());
      record->setUsed(true);
      record->holdLine(line);
      record->setBindType(source.planType == PlanKind::socks5 ? line->getBindType()
                                                              : QStringLiteral("manual"));
      record->setPlanType(source.planType);
      record->setOperateTime(uint(line->getBindTime()));
      ports.portInfoList2.append(record);
      taken.insert(line->getBindPort());
    }
  }
  for (QObject* object : qAsConst(ports.portInfoList))
    if (!taken.contains(entryOf(object)->getPort())) ports.portInfoList2.append(object);
  // The first record of a port wins; only records the view made can repeat a port.
  QSet<int> seen;
  // The index moves on only when nothing was removed, because removeAt shifts the next record into
  // the same place.
  for (int i = 0; i < ports.portInfoList2.size();) {
    QObject* record = ports.portInfoList2.at(i);
    if (seen.contains(entryOf(record)->getPort())) {
      ports.portInfoList2.removeAt(i);
      if (!ports.portInfoList.contains(record)) record->deleteLater();
      continue;
    }
    seen.insert(entryOf(record)->getPort());
    ++i;
  }
  std::stable_sort(ports.portInfoList2.begin(), ports.portInfoList2.end(),
                   [](QObject* a, QObject* b) { return lessByUsedThenPort(*entryOf(a), *entryOf(b)); });
  qDebug() << "portInfoList2 :" << ports.portInfoList2;
  qDebug() << "portInfoList2 size=" << ports.portInfoList2.size();
  return ports.portInfoList2;
}

QString Controller::getPortForwordList() const {
  QString text;
  for (QObject* object : ports.portInfoList) {
    const PortInfo* entry = entryOf(object);
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(entry->getPort());
    if (!entry->getUsed()) {
      text += address + QStringLiteral("(Free)\n");
    } else if (const ProxyServerInfo* line = lineOf(entry->getLineInfo())) {
      text += address + QStringLiteral("--------------") + line->getIp() + QLatin1Char('(') +
              line->getCountry() + QLatin1Char(' ') + line->getCity() + QStringLiteral(")\n");
    } else {
      text += address + QStringLiteral("--------------\n");
    }
  }
  return text;
}

// Applies one status message of the engine to one list. With bindtype 0 the address must match
// too: return codes 1 and 100 leave the binding alone, others undo it in line and entry. With
// bindtype 1 the port alone decides and the line gives it up. A message without a port reads as 0
// and changes nothing, since lines on port 0 are skipped.
void Controller::doPortStatus(LineList& lines, const QJsonObject& status,
                              const QString& listName) {
  const QString ip = status.value(QStringLiteral("ip")).toString();
  const int port = status.value(QStringLiteral("port")).toInt();
  const int returnCode = status.value(QStringLiteral("returncode")).toInt();
  const int bindType = status.value(QStringLiteral("bindtype")).toInt();
  for (const LinePtr& held : lines) {
    ProxyServerInfo* line = held.data();
    if (line->getBindPort() == 0 || line->getBindPort() != port) continue;
    for (QObject* tableObject : qAsConst(ports.portInfoList)) {
      PortInfo* entry = entryOf(tableObject);
      if (entry->getPort() != port) continue;
      if (line->getIp() == ip && bindType == 0) {
        if (returnCode == 100) {
          qDebug() << port << "auth not finish,returncode=" << returnCode;
          // Goes on to the next table entry, leaving line and entry as they are, so a later status
          // can still settle the bind.
          continue;
        }
        if (returnCode == 1) continue;
        if (entry->getUsed())
          qDebug() << port << "is bind fail!returncode=" << returnCode << "full msg=" << status;
        entry->setUsed(false);
        entry->setLineInfo(nullptr);
        line->setBindPort(0);
        // Only a new bind loses its time; a line bound earlier keeps the one it had.
        if (line->isNewBind) line->setBindTime(0);
        break;
      }
      if (bindType == 1) {
        qDebug() << "api bind port=" << port << ",portlist set free";
        line->setBindPort(0);
        entry->setUsed(false);
        entry->setLineInfo(nullptr);
        break;
      }
    }
    qDebug() << listName;
  }
}

namespace {

// Asks the engine to free the line's port (nothing for port 0) and takes the port from the line.
void releaseLine(Controller& c, ProxyServerInfo* line) {
  // Port 0 would only log that there is nothing to free, once for each of thousands of lines.
  if (line->getBindPort() != 0) c.freeOneProxyPort(line->getBindPort());
  // The line gives up its port without waiting for the engine's answer. The expired flag makes the
  // next round pass over it, so the request is not repeated every minute.
  line->setBindPort(0);
  line->setIsExpired(true);
}

}  // namespace

// One round of housekeeping: first the table's used records, then the lines of the today lists,
// then the favourites, and last a new look at foreign ports. The same now serves the three passes,
// so a line is not judged by two different times within a round.
void Controller::doLocalEvent() {
  const qint64 now = nowSecs();
  const qint64 expireUtc = UserInfo::getInstance()->expireUTC;
  const KeepRules rules{lists.s5KeepBindSecs, lists.unlimitKeepBindSecs, lists.oneDaySecs};
  for (QObject* object : qAsConst(ports.portInfoList)) {
    PortInfo* entry = entryOf(object);
    if (!entry->getUsed()) continue;
    ProxyServerInfo* line = lineOf(entry->getLineInfo());
    // The record is a plain copy of what the judgement needs. Without a line its line fields keep
    // their defaults and hasLine tells the rule not to count on them.
    UsedRecord record{entry->getPlanType(), qint64(entry->getOperateTime()), entry->getPort()};
    if (line != nullptr) {
      record.hasLine = true;
      record.lineBindTime = line->getBindTime();
      record.lineExpired = line->getIsExpired();
      record.lineBindPort = line->getBindPort();
    }
    switch (judgeUsedRecord(record, now, expireUtc, rules)) {
      case RecordAction::keep:
        break;
      // There is no binding to end in the engine here, so only the table entry is set free and no
      // request is sent.
      case RecordAction::releaseRecord:
        qDebug() << "free port with no psinfo" << record.planType << record.port
                 << record.operateTime << expireUtc;
        entry->setUsed(false);
        entry->setLineInfo(nullptr);
        break;
      // The line is used below without a null test, so judgeUsedRecord must give this answer only
      // for records with hasLine set.
      case RecordAction::freeBinding:
        qDebug() << "free port" << record.planType << record.port << record.lineBindTime
                 << expireUtc;
        freeOneProxyPort(entry->getPort());
        entry->setUsed(false);
        entry->setLineInfo(nullptr);
        line->setBindPort(0);
        // Marking the line expired keeps the today pass below from releasing it a second time in
        // this round.
        line->setIsExpired(true);
        break;
    }
  }
  // Finds lines still bound to a port that the current range no longer covers, as after the user
  // moved it. The table pass cannot see these, because their ports have no entry.
  const auto inRange = [this](const ProxyServerInfo* line) {
    return portInRange(line->getBindPort(), ports.startPort, ports.portNum);
  };
  struct Today {
    const LineList* lines;
    LinePlan plan;
    const char* log;
  };
  for (const Today& today :
       {Today{&lists.proxyTodayServerInfoList, LinePlan::socks5,
              "free proxyTodayServerInfoList port not in portlist range"},
        Today{&lists.proxyTodayUnlimtSerList, LinePlan::unlimited,
              "free proxyTodayUnlimtSerList port not in portlist range"},
        Today{&lists.proxyTodayResidSerList, LinePlan::resid,
              "free proxyTodayResidSerList port not in portlist range"}}) {
    SampledLog released(today.log);
    for (const LinePtr& held : *today.lines) {
      ProxyServerInfo* line = held.data();
      // Lines released earlier, here or in the table pass, carry this flag and are left alone.
      if (line->getIsExpired()) continue;
      if (!releaseTodayLine(today.plan, line->getBindTime(), inRange(line), now, expireUtc, rules))
        continue;
      if (released.inFull()) qDebug() << today.log << line->getBindTime() << line->getBindPort();
      releaseLine(*this, line);
    }
  }
  struct Favourites {
    const LineList* lines;
    LinePlan plan;
    const char* name;
  };
  for (const Favourites& favourites :
       {Favourites{&lists.proxyFavouriteInfoList, LinePlan::socks5, "proxyFavouriteInfoList"},
        Favourites{&lists.proxyFavouriteUnlimitInfoList, LinePlan::unlimited,
                   "proxyFavouriteUnlimitInfoList"},
        Favourites{&lists.proxyFavouriteResidInfoList, LinePlan::resid,
                   "proxyFavouriteResidInfoList"}}) {
    for (const LinePtr& held : *favourites.lines) {
      ProxyServerInfo* line = held.data();
      // A favourite from another device is only marked and then skipped by the next test: no
      // request to free its port is sent.
      if (line->getIsFromOtherDevice()) line->setIsExpired(true);
      if (line->getIsExpired()) continue;
      const FavouriteChecks checks =
          judgeFavourite(favourites.plan, line->getBindTime(), inRange(line), now, expireUtc, rules);
      // Both checks were judged before either release, so both may apply. The first release sets
      // the port to 0, and the second then sends no further request.
      if (checks.outOfRange) {
        qDebug() << "free" << favourites.name << "port not in portlist range";
        releaseLine(*this, line);
      }
      if (checks.overAge) {
        qDebug() << "over 24 hour, del" << favourites.name << "port!!" << now
                 << line->getBindTime() << line->getBindPort();
        releaseLine(*this, line);
      }
    }
  }
  // The look runs on a pool thread, so this round ends without its result; the usable marks follow
  // in a later turn of the event loop.
  detectOtherProcPortOffThread();
  // Half a minute on, the turn's answers are handled and the GUI thread rests: what they freed
  // goes back to the system then (FreeMemory.h), on a pool thread. A trim holds each arena's
  // lock while it walks it, the GUI thread's among them, so it keeps clear of the turns.
  QTimer::singleShot(kReturnFreeMemoryAfterMs, this, [] {
    QThreadPool::globalInstance()->start([] { orv::returnFreeMemory(); });
  });
}

// Does the look at once on the calling thread, for createPortInfoList, which needs the marks when
// it returns. It takes its number before reading the ports, so numbers follow the order in which
// looks began and not the order in which they ended.
void Controller::detectOtherProcPort() {
  const quint64 look = ++ports.portLooksBegun;
  const qint64 enginePid = processIdByName(engine.engineExeName);
  markOtherProcPorts(look, enginePid, platform::usedTcpPorts(enginePid));
}

void Controller::detectOtherProcPortOffThread() {
  // Name and path are read here and copied into the task, so that the pool thread does not read
  // controller state while this thread may change it.
  const QString exeName = engine.engineExeName;
  const QString path = programPathOf(exeName);
  // The controller waits for the pool's tasks when it goes; a marking queued to it after that
  // is dropped with it.
  const quint64 look = ++ports.portLooksBegun;
  QThreadPool::globalInstance()->start([this, look, exeName, path] {
    const qint64 enginePid = platform::runningPid(exeName, path);
    const QList<quint16> held = platform::usedTcpPorts(enginePid);
    // The queued call brings the result back to the controller's own thread, where table entries
    // may be changed without a lock.
    QMetaObject::invokeMethod(
        this, [this, look, enginePid, held] { markOtherProcPorts(look, enginePid, held); },
        Qt::QueuedConnection);
  });
}

// Turns a list of held ports into the usable marks, unless a newer look has already marked. If
// look 7 starts on the pool and look 8 runs directly and marks first, 7 arrives with 7 < 8 and is
// dropped, as its list may be out of date.
void Controller::markOtherProcPorts(quint64 look, qint64 enginePid, const QList<quint16>& held) {
  if (look < ports.portLookMarked) {
    qDebug() << "OtherProcPort look" << look << "ended after look" << ports.portLookMarked
             << "marked, dropped";
    return;
  }
  ports.portLookMarked = look;
  qDebug() << "localOutIp:" << identity.localOutIp;
  qDebug() << "PID local proxy:" << enginePid << "exeName=" << engine.engineExeName;
  qDebug() << "PID local exe:" << QCoreApplication::applicationPid()
           << "exeName=" << engine.clientExeName;
  QList<int> inRange;
  // Counting in 64 bits keeps start plus count from overflowing. The cast to 16 bits would turn
  // 65541 into 5, hence the test against 65535 beside the search.
  for (qint64 port = ports.startPort; port < qint64(ports.startPort) + ports.portNum; ++port)
    if (std::binary_search(held.begin(), held.end(), quint16(port)) && port <= 65535)
      inRange << int(port);
  for (QObject* object : qAsConst(ports.portInfoList)) {
    PortInfo* entry = entryOf(object);
    const int port = entry->getPort();
    // The mark is set anew in both directions, so a port another program has let go becomes usable
    // again. The two ports the engine itself needs stay unusable, and whether an entry is used is
    // not touched.
    entry->setUsable(!std::binary_search(inRange.begin(), inRange.end(), port) &&
                     port != engine.apiPort && port != engine.programPort);
  }
  qDebug() << "OtherProcPort num=" << inRange.size() << "range:" << inRange;
}

// On a failure code nothing local changes and the page gets the engine's message. On success the
// port is taken from the lines, the table entry and the view, the page is told, and the list files
// are queued for writing. An answer without a code reads as 0 and so counts as success.
void Controller::dealFreeOneProxyPort(QJsonObject& answer, const QString& tag) {
  const int port = tag.toInt();
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    qDebug() << "free port fail";
    emit freeOnePortStatus(false, answer.value(QStringLiteral("msg")).toString(), port);
    return;
  }
  qDebug() << "dealFreeOneProxyPort:" << answer;
  for (const LineList* list :
       {&lists.proxyTodayServerInfoList, &lists.proxyFavouriteInfoList,
        &lists.proxyTodayUnlimtSerList, &lists.proxyFavouriteUnlimitInfoList,
        &staticIps.proxyTodayISPList}) {
    for (const LinePtr& line : *list) {
      // At most one line of each list is reset, but the search goes on through the other lists: a
      // favourite may hold the same port as a today line.
      if (line->getBindPort() == port) {
        resetLine(line.data());
        break;
      }
    }
  }
  for (QObject* object : qAsConst(ports.portInfoList)) {
    if (entryOf(object)->getPort() == port) {
      // This also clears the port of the line the entry refers to, whichever list that line is in.
      releaseEntry(entryOf(object));
      break;
    }
  }
  for (int i = 0; i < ports.portInfoList2.size(); ++i) {
    QObject* record = ports.portInfoList2.at(i);
    if (entryOf(record)->getPort() != port) continue;
    // If the view shows the table's own record, it was released just above and this changes
    // nothing more; a record the view made has its own reference to the line, which is cleared
    // here.
    releaseEntry(entryOf(record));
    // The port is gone from the view until makePortForwordList builds it again and takes the free
    // entry from the table.
    ports.portInfoList2.removeAt(i);
    // A table record the view only refers to stays the table's.
    if (!ports.portInfoList.contains(record)) record->deleteLater();
    break;
  }
  emit freeOnePortStatus(true, QString(), port);
  // A static IP may have held the port: its file must not bring the port back at the next start.
  for (ListKind kind : {ListKind::today, ListKind::todayUnlimit, ListKind::favourite,
                        ListKind::favouriteUnlimit, ListKind::todayIsp, ListKind::todayDc})
    queueListFile(kind);
}

// The answer to freeing all ports. A failure code leaves lines and records untouched; otherwise
// the bind ports are reset list by list, and then through the records for lines they still refer
// to.
void Controller::dealFreeProxyPort(QJsonObject& answer) {
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    qDebug() << "free port fail";
    emit freePortStatus(false, answer.value(QStringLiteral("msg")).toString());
    return;
  }
  qDebug() << "dealFreeProxyPort:" << answer;
  for (const LineList* list :
       {&lists.proxyTodayServerInfoList, &lists.proxyTodayUnlimtSerList,
        &lists.proxyTodayResidSerList, &lists.proxyFavouriteInfoList,
        &lists.proxyFavouriteUnlimitInfoList, &lists.proxyFavouriteResidInfoList,
        &staticIps.proxyTodayISPList}) {
    for (const LinePtr& line : *list) resetLine(line.data());
  }
  for (QObject* object : qAsConst(ports.portInfoList)) releaseEntry(entryOf(object));
  // Unlike after freeing one port, the records stay in the view and just turn free, so the list is
  // not altered while it is walked.
  for (QObject* object : qAsConst(ports.portInfoList2)) releaseEntry(entryOf(object));
  for (ListKind kind : {ListKind::today, ListKind::todayUnlimit, ListKind::todayResid,
                        ListKind::favourite, ListKind::favouriteUnlimit, ListKind::favouriteResid,
                        ListKind::todayIsp, ListKind::todayDc})
    queueListFile(kind);
  // Sent last, when lines and records are already cleared, so a page that reads them in response
  // sees the new state.
  emit freePortStatus(true, QString());
}
