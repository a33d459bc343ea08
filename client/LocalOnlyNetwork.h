#pragma once
// The pages' network access: only the client's own resources and local files. Bulletins are
// shown as formatted text, and a picture in one that names a remote address must not be fetched
// (it would tell the picture's host who reads the bulletin and when).
#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

class LocalOnlyNetworkAccess : public QNetworkAccessManager {
  Q_OBJECT

 public:
  using QNetworkAccessManager::QNetworkAccessManager;
  // Whether the pages may load the address: qrc, local files and data.
  static bool isLocal(const QUrl& url);

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                               QIODevice* outgoingData) override;
};

class LocalOnlyNetworkFactory : public QQmlNetworkAccessManagerFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override { return new LocalOnlyNetworkAccess(parent); }
};
