// The change-IP candidates: a few lines of the replaced line's area for the replace dialog. The
// IPs bound within the last day (the SOCKS5 today list) are excluded twice: the service is told
// them, and a candidate that still carries one is dropped.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/servicelines.h"

void Controller::getChangeIpList(const QString& countryName, const QString& stateName,
                                 const QString& cityName, int num) {
  const ProxyServerInfo* replaced = lists.changeIpLine;
  const auto orReplaced = [replaced](const QString& name, QString (ProxyServerInfo::*get)() const) {
    return !name.isEmpty() || replaced == nullptr ? name : (replaced->*get)();
  };
  const UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("num"), QByteArray::number(num));
  addAreaFields(form, orReplaced(countryName, &ProxyServerInfo::getCountry),
                orReplaced(stateName, &ProxyServerInfo::getState),
                orReplaced(cityName, &ProxyServerInfo::getCity));
  addFormData(form, QStringLiteral("user"), files.payloadCipher.encrypt(user->userName).toUtf8());
  addFormData(form, QStringLiteral("pwd"), user->pwd.toUtf8());
  if (!lists.proxyTodayServerInfoList.isEmpty())
    addFormData(form, QStringLiteral("noiplist"),
                noIpListText(lists.proxyTodayServerInfoList).toUtf8());
  httpRequestFormdate(addresses.webDomain4Line + addresses.lineListRoute, form,
                      QStringLiteral("changeIP"), true);
}

void Controller::dealChangeIpCandidates(const QJsonObject& answer) {
  if (jsonInt32(answer.value(QLatin1String("code"))) != 0) {
    emit getChangeIpStatus(false, jsonText(answer.value(QLatin1String("msg"))));
    return;
  }
  lists.proxyChangeIpInfoList.clear();
  fillServiceLines(lists.proxyChangeIpInfoList, answer.value(QLatin1String("data")).toArray(),
                   lists.proxyTodayServerInfoList, "change ip already in 24H list", false);
  emit getChangeIpStatus(true, QString());
}
