/*
 * Each link is built as one string: linkBase gives everything up to the path, the first item opens
 * the query with "?" and the later ones follow with "&". The values handed in for the query go
 * through item and so through encoded, while the host and the fixed plantype pairs go in as they
 * stand. No state is kept between calls.
 */
#include "controller/logic/apilinks.h"

#include <QUrl>

#include "PortInfo.h"

namespace {

// The encoding turns the UTF-8 bytes into plain ASCII, so reading the result as Latin-1 loses
// nothing: "a b&c" becomes "a%20b%26c".
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString orRandom(const QString& value) { return value.isEmpty() ? QStringLiteral("random") : value; }

QString linkBase(const QString& host, int apiPort) {
  return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(apiPort) +
         QStringLiteral("/ip/numerous_bind");
}

// "<separator><key>=<value percent-encoded>"
QString item(char separator, const char* key, const QString& value) {
  return QLatin1Char(separator) + QLatin1String(key) + QLatin1Char('=') + encoded(value);
}

}  // namespace

QString socks5ApiLink(const QString& host, int apiPort, const ApiLinkArea& area, const QString& num,
                      const QString& startPort, const QString& dataType, const QString& startIp,
                      const QString& endIp) {
  QString link = linkBase(host, apiPort) + item('?', "num", num) +
                 item('&', "country", orRandom(area.country)) +
                 item('&', "state", orRandom(area.state)) + item('&', "city", orRandom(area.city)) +
                 item('&', "isp", orRandom(area.isp)) + item('&', "zip", orRandom(area.zip)) +
                 item('&', "t", dataType) + item('&', "port", startPort);
  // The two ends are tested apart, so a link may carry just one of them.
  if (!startIp.isEmpty()) link += item('&', "startip", startIp);
  if (!endIp.isEmpty()) link += item('&', "endip", endIp);
  return link + QStringLiteral("&plantype=0");
}

QString unlimitedApiLink(const QString& host, int apiPort, const QString& num,
                         const QString& startPort, const QString& dataType,
                         const QString& cipheredServer) {
  return linkBase(host, apiPort) + item('?', "num", num) + item('&', "t", dataType) +
         item('&', "port", startPort) + QStringLiteral("&plantype=unlimit") +
         item('&', "unlimit_server", cipheredServer);
}

QString usedPortsText(const QList<QObject*>& portView, const QString& host, int programPort) {
  QString text;
  for (QObject* object : portView) {
    const auto* entry = qobject_cast<const PortInfo*>(object);
    // The cast gives null for an object of another class, so the null test has to stand before the
    // calls on entry.
    if (entry == nullptr || !entry->getUsed() || entry->getPort() == programPort) continue;
    // The last line ends with a line feed too; with no entry to list the text is empty.
    text += host + QLatin1Char(':') + QString::number(entry->getPort()) + QLatin1Char('\n');
  }
  return text;
}
