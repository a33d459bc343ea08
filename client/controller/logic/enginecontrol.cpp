/*
 * Works out what the engine's control should do and leaves the doing to the caller: the functions
 * return arguments, ports, ordered steps or log levels and keep no state. Apart from the port
 * choice, which asks the platform for free ports, results follow from the arguments alone. Engine
 * output is meant to be cut by engineLines first, so that engineLineLevel judges one line at a
 * time.
 */
#include "controller/logic/enginecontrol.h"

#include "platform/Ports.h"

QStringList engineArguments(const EngineOptions& options) {
  // Name and value form one list element, so a space in a value needs no quoting. An empty value
  // still sends its option, as "-user=".
  const auto option = [](const char* name, const QString& value) {
    return QLatin1Char('-') + QLatin1String(name) + QLatin1Char('=') + value;
  };
  return {
      option("api_port", QString::number(options.apiPort)),
      option("user", options.user),
      option("proxy_port_start", QString::number(options.startPort)),
      option("proxy_port_num", QString::number(options.portNum)),
      option("program_port", QString::number(options.programPort)),
      option("uuid", options.uuid),
      option("inner_ip", options.innerIp),
      option("udp_port", QString::number(options.udpPort)),
  };
}

EnginePorts distinctEnginePorts(const QSet<int>& held, int apiLow, int programLow, int high,
                                int offset) {
  EnginePorts ports;
  ports.apiPort = platform::firstFreePort(apiLow + offset, high + offset, held);
  // The API port is withheld from the second search, which may cover the same range: with both
  // ranges starting at 8000 and all ports free, the pair is 8000 and 8001. The caller's set stays
  // as it was.
  QSet<int> taken = held;
  if (ports.apiPort != 0) taken.insert(ports.apiPort);
  ports.programPort = platform::firstFreePort(programLow + offset, high + offset, taken);
  return ports;
}

bool tokenExpired(const QString& token, qint64 tokenUtc, qint64 now, qint64 lifetime) {
  // The limit itself is still valid: with a lifetime of 100, a token of time 1000 holds at 1100
  // and is expired at 1101.
  return token.isEmpty() || now - tokenUtc > lifetime;
}

QList<ListTurnStep> listTurnSteps(const QString& currentPage, int waitSetPortChan,
                                  bool tokenIsExpired) {
  using S = ListTurnStep;
  // This return comes before the token test, so a waiting request holds back the token's renewal
  // too.
  if (waitSetPortChan != 0) return {};
  QList<S> steps;
  if (currentPage == QLatin1String("socks5"))
    steps = {S::favouriteList, S::todayList, S::ipStatus};
  else if (currentPage == QLatin1String("unlimit"))
    steps = {S::unlimitTodayList, S::favouriteUnlimitList, S::userExpTime};
  else if (currentPage == QLatin1String("isp"))
    steps = {S::staticTodayList, S::ispUserInfo};
  else if (currentPage == QLatin1String("dc"))
    steps = {S::ucloudTodayList};
  // The renewal goes last and does not depend on the page: an unlisted page with an expired token
  // gives this step alone.
  if (tokenIsExpired) steps << S::userToken;
  return steps;
}

QList<AreaTurnStep> areaTurnSteps(int waitSetPortChan) {
  if (waitSetPortChan != 0) return {};
  return {AreaTurnStep::areaList, AreaTurnStep::bulletins};
}

QtMsgType engineLineLevel(const QString& line) {
  // The engine's own failure texts, as it prints them.
  static const char* const failures[] = {"Parameter error", "Started failed:", "Failed to connect to server"};
  // The text may stand anywhere in the line, so a prefix before it does no harm, but its case must
  // match.
  for (const char* failure : failures)
    if (line.contains(QLatin1String(failure))) return QtWarningMsg;
  return QtInfoMsg;
}

QStringList engineLines(const QString& output) {
  QStringList lines;
  for (QString line : output.split(QLatin1Char('\n'))) {
    // The CR goes before the empty test, so a line of CR alone is dropped: "a\r\n\r\nb" gives "a"
    // and "b". Text after the last LF counts as a line as well.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!line.isEmpty()) lines.append(line);
  }
  return lines;
}
