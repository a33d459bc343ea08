// The unlimited plan's line list: the lines offered to an unlimited subscription, each with the
// plan key the engine binds it with; lines bound today on that plan are left out.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/servicelines.h"

void Controller::getUnlimitLineList(int count) {
  const UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("num"), QByteArray::number(count));
  addFormData(form, QStringLiteral("user"), files.payloadCipher.encrypt(user->userName).toUtf8());
  addFormData(form, QStringLiteral("pwd"), user->pwd.toUtf8());
  addFormData(form, QStringLiteral("plantype"), "unlimit");
  httpRequestFormdate(addresses.webDomain4Line + addresses.unlimitListRoute, form, QString(), true);
}

void Controller::dealProxyServerUnlimitInfo(QJsonObject& answer) {
  if (jsonInt32(answer.value(QLatin1String("code"))) != 0) {
    emit getUnlimitLineListStatus(false, jsonText(answer.value(QLatin1String("msg"))));
    return;
  }
  lists.proxyServerUnlimitInfoList.clear();
  fillServiceLines(lists.proxyServerUnlimitInfoList, answer.value(QLatin1String("data")).toArray(),
                   lists.proxyTodayUnlimtSerList, nullptr, true);
  emit getUnlimitLineListStatus(true, QString());
}

QObject* Controller::sortUnlimitByIp() {
  // Plain text order of the IP.
  lists.proxyServerUnlimitInfoList.sortByKey([](const ProxyServerInfo& line) { return line.getIp(); });
  return getProxyServerUnlimitInfoList();
}
