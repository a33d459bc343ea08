#include "controller/logic/bindbook.h"

#include <QDebug>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/logic/lineorders.h"

namespace {

const QString socks5Kind = QStringLiteral("SOCKS5");
const QString unlimitedKind = QStringLiteral("S5Unlimited");

void writeBindState(const BindBook& book, ProxyServerInfo& line, int port, bool bound,
                    bool isNewBind) {
  line.setBindPort(bound ? port : 0);
  line.setBindTime(bound ? book.now : 0);
  line.setOnLine(true);
  line.setIsExpired(false);
  line.setIsFromOtherDevice(false);
  line.isNewBind = isNewBind;
  if (!book.unlimited) {
    line.setOfflineTime(0);
    line.setCanReplace(false);
  }
}

int nextTodayId(const LineList& today) { return today.isEmpty() ? 0 : today.first()->getId() + 1; }

// The line gives up a port other than the one just bound.
void leaveOldPort(const QList<QObject*>& table, ProxyServerInfo& line, int port) {
  const int old = line.getBindPort();
  if (old == 0 || old == port) return;
  if (PortInfo* entry = portEntryOf(table, old)) {
    qDebug() << old << line.getIp() << "set free";
    freePortEntry(entry);
  }
}

// The port entry after the engine answered: it carries the line, or, when the engine holds
// nothing there, nothing. A former line of the entry has lost the port either way.
void settlePortEntry(const BindBook& book, const LinePtr& line, int port, bool bound) {
  PortInfo* entry = portEntryOf(book.portTable, port);
  if (entry == nullptr) return;
  auto* holder = qobject_cast<ProxyServerInfo*>(entry->getLineInfo());
  if (holder != nullptr && holder != line.data()) {
    qDebug() << "free last bind port ip" << holder->getIp() << holder->getBindTime() << port;
    holder->setBindPort(0);
  }
  if (!bound) {
    freePortEntry(entry);
    line->setBindPort(0);
    return;
  }
  entry->setUsed(true);
  line->setBindPort(port);
  entry->holdLine(line);
  entry->setPlanType(book.unlimited ? unlimitedKind : socks5Kind);
  line->setBindType(QStringLiteral("manual"));
  entry->setOperateTime(uint(line->getBindTime()));
}

void noteProgramPort(const BindBook& book, const BindRecord& bind, BindEffects& effects) {
  if (bind.port != 0 && bind.port == book.programPort)
    effects.programPortBound = std::make_pair(bind.returnCode == 1, bind.ip);
}

// The today entry that the change of IP replaces: the line being changed, matched by IP,
// session id and deciphered sn.
LinePtr changedTodayLine(const BindBook& book) {
  if (book.changeIpLine == nullptr) return {};
  const QString sn = book.decipher ? book.decipher(book.changeIpLine->getSn()) : QString();
  for (const LinePtr& line : book.today)
    if (line->getIp() == book.changeIpLine->getIp() &&
        line->getSessionId() == book.changeIpLine->getSessionId() &&
        (book.decipher ? book.decipher(line->getSn()) : QString()) == sn)
      return line;
  return {};
}

BindEffects chargedBind(BindBook& book, const BindRecord& bind, BindAccount& account) {
  BindEffects effects;
  const bool bound = bind.returnCode == 1;
  if (!book.unlimited && bound && account.ipNums > 0) {
    --account.ipNums;
    effects.ipNumsChanged = true;
  }
  if (book.unlimited && account.expireUtc > book.now) effects.expiryStillValid = true;

  LinePtr line = findInSelectProxyListByIp(book.lineList, bind.ip);
  if (line) {
    if (book.checkList != nullptr && bound)
      if (LinePtr check = findInSelectProxyListByIp(*book.checkList, bind.ip))
        check->setProxyStatus(1);
    writeBindState(book, *line, bind.port, bound, true);
    line->setId(nextTodayId(book.today));
    book.lineList.removeAt(book.lineList.indexOf(line.data()));
    effects.takenOut << line;
    if (!book.unlimited) {
      for (int i = book.today.size() - 1; i >= 0; --i) {
        if (book.today.at(i)->getIp() != bind.ip) continue;
        // The engine keeps one port per line: an entry replaced here no longer holds one.
        freeEntriesOfLine(book.portTable, book.today.at(i).data(), bind.port);
        effects.takenOut << book.today.takeAt(i);
      }
    }
    book.today.prepend(line);
  } else if ((line = findInSelectProxyListByIp(book.today, bind.ip))) {
    leaveOldPort(book.portTable, *line, bind.port);
    writeBindState(book, *line, bind.port, bound, false);
  } else if ((line = findInSelectProxyListByIp(book.favourites, bind.ip))) {
    leaveOldPort(book.portTable, *line, bind.port);
    writeBindState(book, *line, bind.port, bound, false);
    line->setId(nextTodayId(book.today));
    book.today.prepend(line);
  }

  if (line) {
    // A refused line holds no port in the engine, neither the one asked for nor another.
    if (!bound) freeEntriesOfLine(book.portTable, line.data(), bind.port);
    settlePortEntry(book, line, bind.port, bound);
  } else if (bound) {
    markPortWithoutLine(book.portTable, bind.port, book.unlimited ? unlimitedKind : socks5Kind);
  } else {
    // The engine emptied the port with the refused line, whoever held it before.
    emptyPortOf(book.portTable, bind.port);
  }
  noteProgramPort(book, bind, effects);

  if (line && findInSelectProxyListByIp(book.favourites, bind.ip)) {
    // The favourite and the today entry become one object.
    for (int i = 0; i < book.favourites.size(); ++i) {
      if (book.favourites.at(i)->getIp() == bind.ip) {
        book.favourites.removeAt(i);
        break;
      }
    }
    book.favourites.prepend(line);
    book.favourites.sort(greaterByBindTime);
  }
  return effects;
}

BindEffects freeBind(BindBook& book, const BindRecord& bind) {
  BindEffects effects;
  const bool bound = bind.returnCode == 1;
  LinePtr line = findInSelectProxyListByIp(book.today, bind.ip);
  if (line) {
    leaveOldPort(book.portTable, *line, bind.port);
  } else if ((line = findInSelectProxyListByIp(book.favourites, bind.ip))) {
    leaveOldPort(book.portTable, *line, bind.port);
    line->setId(nextTodayId(book.today));
    book.today.prepend(line);
  } else if (book.unlimited) {
    noteProgramPort(book, bind, effects);
    return effects;
  } else {
    // A change of IP: the new exit is on no list of this plan yet.
    if (!bound) {
      // The engine dropped the port's session with the refused line.
      emptyPortOf(book.portTable, bind.port);
      effects.changeIpSession = std::make_pair(false, QString());
      noteProgramPort(book, bind, effects);
      return effects;
    }
    LinePtr candidate =
        book.changeCandidates ? findInSelectProxyListByIp(*book.changeCandidates, bind.ip) : LinePtr();
    if (!candidate) {
      noteProgramPort(book, bind, effects);
      return effects;
    }
    line = changedTodayLine(book);
    if (line) {
      line->setSn(candidate->getSn());
      line->setIp(candidate->getIp());
      line->setSessionId(candidate->getSessionId());
      line->setProxyIp(candidate->getProxyIp());
      line->setProxyServerRegion(candidate->getProxyServerRegion());
    } else {
      // No today entry is the changed line: the new exit stands in the today list on its own,
      // so that the port refers to a line a list holds.
      line = candidate;
      line->setId(nextTodayId(book.today));
      book.today.prepend(line);
    }
    line->setOnLine(true);
    line->setBindTime(book.now);
    line->setOfflineTime(0);
    line->setCanReplace(false);
    effects.changeIpSession = std::make_pair(true, line->getIp());
    book.changeCandidates->clear();
  }
  settlePortEntry(book, line, bind.port, bound);
  noteProgramPort(book, bind, effects);
  return effects;
}

}  // namespace

PortInfo* portEntryOf(const QList<QObject*>& table, int port) {
  for (QObject* object : table) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry != nullptr && entry->getPort() == port) return entry;
  }
  return nullptr;
}

void freePortEntry(PortInfo* entry) {
  entry->setUsed(false);
  entry->setBindType(QString());
  entry->setLineInfo(nullptr);
}

void emptyPortOf(const QList<QObject*>& table, int port) {
  PortInfo* entry = portEntryOf(table, port);
  if (entry == nullptr) return;
  if (auto* holder = qobject_cast<ProxyServerInfo*>(entry->getLineInfo())) holder->setBindPort(0);
  freePortEntry(entry);
}

void freeEntriesOfLine(const QList<QObject*>& table, const ProxyServerInfo* line, int keepPort) {
  for (QObject* object : table) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry != nullptr && entry->getPort() != keepPort && entry->getLineInfo() == line)
      freePortEntry(entry);
  }
}

QString lineAreaText(const ProxyServerInfo& line) {
  const auto orRandom = [](const QString& text) {
    return text.isEmpty() ? QStringLiteral("random") : text;
  };
  return line.getCountry() + QLatin1Char('-') + orRandom(line.getCity()) + QLatin1Char('-') +
         orRandom(line.getState());
}

LinePtr findInSelectProxyListByIp(const LineList& list, const QString& ip) {
  return list.firstWithIp(ip);
}

BindEffects recordLineBind(BindBook& book, const BindRecord& bind, BindAccount account) {
  if (bind.engineUnchanged) {
    BindEffects effects;
    if (!bind.charged && !book.unlimited && !findInSelectProxyListByIp(book.today, bind.ip) &&
        !findInSelectProxyListByIp(book.favourites, bind.ip))
      effects.changeIpSession = std::make_pair(false, QString());
    return effects;
  }
  return bind.charged ? chargedBind(book, bind, account) : freeBind(book, bind);
}

void markPortWithoutLine(const QList<QObject*>& table, int port, const QString& planKind) {
  PortInfo* entry = portEntryOf(table, port);
  if (entry == nullptr) return;
  if (auto* holder = qobject_cast<ProxyServerInfo*>(entry->getLineInfo())) holder->setBindPort(0);
  entry->setLineInfo(nullptr);
  entry->setUsed(true);
  entry->setPlanType(planKind);
}
