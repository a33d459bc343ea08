// The machine's identity: hardware UUID, MAC and local IPv4 address.
#include <QDebug>

#include "controller/Controller.h"
#include "platform/Identity.h"

QString Controller::getCpuid() {
  const QString id = platform::hardwareUuid();
  qDebug() << "cupid:" << id;
  return id;
}

QString Controller::getHostLocalIpAddress() {
  qDebug() << platform::describeInterfaces();
  return platform::localIpv4Address();
}

QString Controller::getHostMacAddress() {
  qDebug() << platform::describeInterfaces();
  return platform::macAddress();
}
