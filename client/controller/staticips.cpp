// The account's static ISP and datacenter IPs.
#include <QDebug>

#include "controller/Controller.h"

void Controller::getISPUserInfo(const QString& type) {
  // The static-IP figures are fetched by the static-IP feature; until it does, the request is
  // only noted.
  qDebug() << "getISPUserInfo" << type;
}
