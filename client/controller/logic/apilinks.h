#pragma once
// The texts of the batch-bind links that the user's own programs call on the engine, and the
// copy text of the used local ports. Every value of a link is percent-encoded, so that a space,
// "&", "+" or "#" in a name or in the enciphered server reaches the engine as it was given.
#include <QList>
#include <QObject>
#include <QString>

struct ApiLinkArea {
  QString country;
  QString state;
  QString city;
  QString zip;
  QString isp;
};

// http://<host>:<apiPort>/ip/numerous_bind?num=..&country=..&state=..&city=..&isp=..&zip=..&t=..
// &port=..[&startip=..][&endip=..]&plantype=0; an empty area value is sent as "random", an
// empty start or end IP leaves its key out.
QString socks5ApiLink(const QString& host, int apiPort, const ApiLinkArea& area, const QString& num,
                      const QString& startPort, const QString& dataType, const QString& startIp,
                      const QString& endIp);

// http://<host>:<apiPort>/ip/numerous_bind?num=..&t=..&port=..&plantype=unlimit&unlimit_server=..
QString unlimitedApiLink(const QString& host, int apiPort, const QString& num,
                         const QString& startPort, const QString& dataType,
                         const QString& cipheredServer);

// "<host>:<port>\n" for every used entry of the port view but the program port, in view order.
QString usedPortsText(const QList<QObject*>& portView, const QString& host, int programPort);
