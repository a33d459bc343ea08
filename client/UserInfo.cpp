/*
 * Manages the shared account object and formats its expiry for display; both string getters pass
 * the same expireUTC field to expiryText.
 */
#include "UserInfo.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>

namespace {
UserInfo* instance = nullptr;
}

UserInfo* UserInfo::getInstance() {
  if (instance == nullptr) instance = new UserInfo();
  return instance;
}

UserInfo::~UserInfo() {
  if (instance == this) instance = nullptr;
}

QString expiryText(qint64 secondsSinceEpoch) {
  if (secondsSinceEpoch == 0) return QStringLiteral("*************");
  // The English locale keeps the digits independent of the system language. For example, 3600 at
  // UTC+1 gives "1970-01-01 02:00".
  const QString text = QLocale(QLocale::English)
                           .toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toLocalTime(),
                                     QStringLiteral("yyyy-MM-dd hh:mm"));
  qDebug() << text;
  return text;
}

QString UserInfo::getExpireTimeStr() const { return expiryText(expireUTC); }

QString UserInfo::getExpireFlowTimeStr() const { return expiryText(expireUTC); }
