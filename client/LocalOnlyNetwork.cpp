#include "LocalOnlyNetwork.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QUrl>

bool LocalOnlyNetworkAccess::isLocal(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") ||
         scheme == QLatin1String("data");
}

QNetworkReply* LocalOnlyNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                     QIODevice* outgoingData) {
  if (isLocal(request.url()))
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
  // The address is left out of the log: it may carry what a bulletin's author wanted to learn.
  qDebug() << "the pages load no remote address; refused a" << request.url().scheme() << "request";
  // A request without an address ends at once with an error, as a refused load should.
  return QNetworkAccessManager::createRequest(op, QNetworkRequest(QUrl()), nullptr);
}
