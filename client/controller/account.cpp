// The account token refresh, the advertisement picture list and the ASN table: the start-up and
// page needs of the account feature.
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <QVariantMap>

#include "UserInfo.h"
#include "controller/Controller.h"

void Controller::getUserTokenSync() {
  const UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("userinfo"), user->userName.toUtf8());
  addFormData(form, QStringLiteral("password"), user->password.toUtf8());
  syncHttpPost(addresses.setTokenUrl, form, QString());
}

void Controller::dealUserToken(QJsonObject& answer) {
  if (answer.value(QStringLiteral("code")).toInt() != 1) {
    qDebug() << "dealUserToken err!";
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("ret_data")).toObject();
  UserInfo* user = UserInfo::getInstance();
  user->token = data.value(QStringLiteral("token")).toString();
  const qint64 stamp = data.value(QStringLiteral("timestamp")).toVariant().toLongLong();
  user->tokenUTC = uint(stamp > 0 ? stamp : QDateTime::currentSecsSinceEpoch());
}

void Controller::getWebClientSourceImg() { syncHttpGet(addresses.clientSourceImgUrl, QUrlQuery()); }

void Controller::dealGetClientSourceImg(QJsonObject& answer) {
  pictures.clientSourceImgList.clear();
  for (const QString& kind : {QStringLiteral("AD"), QStringLiteral("PIC")}) {
    for (const QJsonValue& value : answer.value(kind).toArray()) {
      const QJsonObject picture = value.toObject();
      pictures.clientSourceImgList.append(
          QVariantMap{{QStringLiteral("type"), kind},
                      {QStringLiteral("name"), picture.value(QStringLiteral("name")).toString()},
                      {QStringLiteral("url"), picture.value(QStringLiteral("url")).toString()}});
    }
  }
  qDebug() << "client source pictures:" << pictures.clientSourceImgList.size();
}
