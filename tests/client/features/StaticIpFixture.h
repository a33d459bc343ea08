#pragma once
// The controller of the static-IP tests: against a fake service, in English, signed in as
// "demo" with the given uid, knowing the regions and durations of the given price answer.
#include <QJsonDocument>
#include <QJsonObject>

#include "FakeService.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace fixture {

inline Controller* staticIpController(const FakeService& fake, int uid, const QByteArray& prices) {
  qputenv("ORV_SERVICE_CONFIG", fake.serviceJson().toLocal8Bit());
  Controller* c = Controller::getInstance();
  c->identity.lang = QStringLiteral("en");
  UserInfo::getInstance()->uid = uid;
  UserInfo::getInstance()->userName = QStringLiteral("demo");
  QJsonObject answer = QJsonDocument::fromJson(prices).object();
  c->dealGetISPPlanPriceV2(answer, QString());
  return c;
}

}  // namespace fixture
