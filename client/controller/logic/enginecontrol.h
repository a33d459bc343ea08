#pragma once
// Rules of the engine's control that need no controller: the engine's command line, the choice
// of its two local ports, the token age and the steps of the two list timers' turns.
#include <QList>
#include <QtGlobal>
#include <QSet>
#include <QString>
#include <QStringList>

// The engine's settings as the client passes them, one option each, in the engine's order. The
// session id is not among them (it goes through the environment) and neither is the password
// (the first line of standard input).
struct EngineOptions {
  int apiPort = 0;
  QString user;
  int startPort = 0;
  int portNum = 0;
  int programPort = 0;
  QString uuid;
  QString innerIp;
  int udpPort = 0;
};
QStringList engineArguments(const EngineOptions& options);

// The API port is the first port of [apiLow, high) not in held, the program port the first of
// [programLow, high) neither held nor the API port; 0 when there is none. Both ranges are raised
// by offset.
struct EnginePorts {
  int apiPort = 0;
  int programPort = 0;
};
EnginePorts distinctEnginePorts(const QSet<int>& held, int apiLow, int programLow, int high,
                                int offset);

// A token is renewed when it is empty or older than its lifetime; an age is signed, so a token
// time in the future is not expired.
bool tokenExpired(const QString& token, qint64 tokenUtc, qint64 now, qint64 lifetime);

// What one turn of the list timer does, in order. Nothing while a counted request waits.
enum class ListTurnStep {
  favouriteList,
  todayList,
  ipStatus,
  unlimitTodayList,
  favouriteUnlimitList,
  userExpTime,
  staticTodayList,
  ispUserInfo,
  ucloudTodayList,
  userToken,
};
QList<ListTurnStep> listTurnSteps(const QString& currentPage, int waitSetPortChan,
                                  bool tokenIsExpired);

// What one turn of the area timer does, in order.
enum class AreaTurnStep { areaList, bulletins };
QList<AreaTurnStep> areaTurnSteps(int waitSetPortChan);

// The level at which one line the engine wrote reaches the client's log. The engine marks no
// level in its lines: its log (standard error) and its prints (standard output) are information,
// except the texts with which it reports that it could not start or reach its service.
QtMsgType engineLineLevel(const QString& line);
// The engine's output as read, cut into its lines (without their ends); empty lines dropped.
QStringList engineLines(const QString& output);
