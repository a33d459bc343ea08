#pragma once
// SIGTERM, SIGINT and SIGHUP end the event loop like the tray's Exit, so that a session logout
// or a service manager stops the engine through the ordinary shutdown.
class QCoreApplication;

namespace platform {

void quitOnTerminationSignals(QCoreApplication* app);

}  // namespace platform
