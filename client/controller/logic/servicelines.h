#pragma once
// The lines of the service's line lists (SOCKS5 lines, unlimited lines, change-IP candidates)
// as the client builds them from an answer, their online refresh, the address texts the
// requests carry and the address tests of the environment check. None of it needs the
// controller: lists, cipher output and the clock's seed are handed in.
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <optional>

#include <vector>

#include "PayloadCipher.h"
#include "controller/state/LineList.h"

class QThread;

// "IPv4" for exactly three dots and no colon, else "IPv6" for no dot and more than one colon,
// else "NotIp". Only the separators are counted.
QString getIpVersion(const QString& text);

// The number of a strict dotted-decimal IPv4 address: four parts of one to three digits, each
// at most 255, no leading zero, nothing around them. Nothing for any other text ("10.1" too).
std::optional<quint32> parseIpv4(const QString& text);

// The first two dot-separated parts joined by ".", then ".***.***" (the check history's mask;
// a text without a dot keeps its one part).
QString hideIpText(const QString& ip);

// One line of a line-list answer: the element's keys through the line key table, then the
// values every new service line gets (its position as id, online, from another device until
// bound, the masked IP).
LinePtr serviceLine(const QJsonObject& element, int position, int ping, const QString& sessionId);
// The same values without the object, for any thread.
ProxyServerValues serviceLineValues(const QJsonObject& element, int position, int ping,
                                    const QString& sessionId);

// One line of a line-list answer as made on any thread: the values, or only the IP of an entry
// left out.
struct ServiceLineMade {
  ProxyServerValues values;
  bool skipped = false;
  bool regionMissing = false;
  // The line's object when made beforehand (see makeServiceObjects).
  LinePtr object;
};
// The lines of the answer's entries in entry order, each with one display-ping draw of an
// MT19937 seeded with seed (entries left out draw too) and its session id on this device
// (md5 of the deciphered sn and uuid). Entries whose IP skip holds only carry the IP. A large
// answer is made on several threads.
std::vector<ServiceLineMade> makeServiceLines(const QJsonArray& data, qint64 seed,
                                              const PayloadCipher& cipher, const QString& uuid,
                                              bool unlimited, const QSet<QString>& skip = {});

// Made with a long answer's lines away from the GUI thread: the object of each line made whose IP
// is none of listIps (the IPs of the list the handler leaves out, as the answer came), handed to
// thread. The handler makes the objects of the lines it takes without one.
void makeServiceObjects(std::vector<ServiceLineMade>& made, const QVector<QString>& listIps,
                        QThread* thread);

// The unlimited line list's own keys: the plan key as delivered (enciphered) and the bind type.
void readUnlimitedKeys(ProxyServerValues& line, const QJsonObject& element);

// The IPs of a list, for the lookups that skip lines bound today.
QSet<QString> ipsOf(const LineList& lines);

// The exclusion list of a change-IP request: each line's IP as its 32-bit number in decimal
// (0 for a text that is no IPv4 address), in list order, joined with ",".
QString noIpListText(const LineList& lines);

// The online refresh of a line list by the status objects of an answer, walked in order for
// each line: an object without "Ip" clears the flag, the first object with the line's exact IP
// and the status "Online" sets it and ends the walk; any other object changes nothing.
void applyOnlineStatus(const LineList& lines, const QJsonArray& statuses);

// Whether a sorts before b by plain text order of the IP; false unless both are lines.
bool lessByIp(const QObject* a, const QObject* b);
