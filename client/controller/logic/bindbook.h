#pragma once
// The bookkeeping after the engine answered a bind of a line: which object stands in the today
// list, which port each line holds, which port entry refers to which line, the favourites, and
// the today entry that carries the new exit of a change of IP. One port per IP: a line bound on
// another port gives up its old one, and a port taken over leaves its former line without it.
// The port table follows the engine's: when the engine dropped a port's session (a refusal, a
// time-out) the entry is freed too, so no entry claims a session the engine no longer has.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "controller/state/LineList.h"

class PortInfo;

// The lists one plan's bookkeeping works on. The check list and the change-of-IP members are
// the SOCKS5 plan's only.
struct BindBook {
  LineList& lineList;
  LineList& today;
  LineList& favourites;
  QList<QObject*>& portTable;
  LineList* checkList = nullptr;
  LineList* changeCandidates = nullptr;
  const ProxyServerInfo* changeIpLine = nullptr;
  // Deciphers a line's sn with the shared text cipher.
  std::function<QString(const QString&)> decipher = {};
  int programPort = 0;
  qint64 now = 0;
  bool unlimited = false;
};

// The engine's outcome of one bind, as the request's tag and the answer give it.
struct BindRecord {
  QString ip;
  int port = 0;
  bool charged = false;
  // 1: the engine holds the line on the port; any other value: it holds nothing there.
  int returnCode = 0;
  // The engine refused the request before touching its table (a form check, a change it does
  // not support): nothing changes here either, only a change of IP is reported as failed.
  bool engineUnchanged = false;
};

// The account figures the bookkeeping reads and lowers.
struct BindAccount {
  int& ipNums;
  qint64 expireUtc = 0;
};

// What the caller reports after the bookkeeping, in this order.
struct BindEffects {
  bool ipNumsChanged = false;
  bool expiryStillValid = false;
  std::optional<std::pair<bool, QString>> changeIpSession;
  // Set when the port is the program port: whether it now carries the line, and the IP.
  std::optional<std::pair<bool, QString>> programPortBound;
  // The lines taken out of the line list and the today list, which a view of either handed
  // before may still show.
  QVector<LinePtr> takenOut;
};

PortInfo* portEntryOf(const QList<QObject*>& table, int port);
// The entry no longer carries a line: not used, no plan kind, no line.
void freePortEntry(PortInfo* entry);
// The engine holds nothing on the port any more: its line loses it and the entry is freed.
void emptyPortOf(const QList<QObject*>& table, int port);
// Frees every entry whose line is the given one, except the entry of keepPort.
void freeEntriesOfLine(const QList<QObject*>& table, const ProxyServerInfo* line, int keepPort);

// The line's area as the engine reads it: country, city and state joined by "-", an empty city
// or state written "random".
QString lineAreaText(const ProxyServerInfo& line);

// The first line of the list whose qIp equals ip exactly, or null.
LinePtr findInSelectProxyListByIp(const LineList& list, const QString& ip);

// The bookkeeping of one answered bind of a SOCKS5 (unlimited with book.unlimited) line.
BindEffects recordLineBind(BindBook& book, const BindRecord& bind, BindAccount account);

// An accepted bind of a line no list holds (a static IP found nowhere): the port is the
// engine's, with the plan kind and no line; its former line loses it.
void markPortWithoutLine(const QList<QObject*>& table, int port, const QString& planKind);
