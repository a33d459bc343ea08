// The calls the main window frame makes into features that bring their own bodies later: the
// readers give the lists as the controller holds them, and the driver checks read the process
// this client started.
#include <QDebug>

#include "controller/Controller.h"
#include "platform/Processes.h"


bool Controller::checkDriverStatus() const { return programProxy.driverPid != 0 && platform::processAlive(programProxy.driverPid); }

void Controller::endDriver() {
  if (platform::killLeftover(programProxy.driverExeName, programPathOf(programProxy.driverExeName)) == 2)
    qDebug() << "the driver program could not be ended";
  programProxy.driverRunning = false;
}
