#pragma once
// A finished reply that only carries its name, as the dispatcher reads nothing else of it (its
// properties aside, which a caller may set).
#include <QNetworkReply>
#include <QString>

class NamedReply : public QNetworkReply {
 public:
  explicit NamedReply(const QString& name) {
    setObjectName(name);
    open(QIODevice::ReadOnly);
  }
  void abort() override {}

 protected:
  qint64 readData(char*, qint64) override { return -1; }
};
