// The local port table.
#include "PortInfo.h"
#include "controller/Controller.h"

void Controller::createPortInfoList() {
  for (QObject* port : qAsConst(portInfoList)) port->deleteLater();
  portInfoList.clear();
  for (int port = startPort; port < startPort + portNum && port <= maxPort; ++port) {
    auto* entry = new PortInfo();
    entry->setPort(port);
    entry->setUsable(port != apiPort && port != programPort);
    portInfoList.append(entry);
  }
}
