#pragma once
// SIGTERM, SIGINT and SIGHUP end the event loop like the tray's Exit, so that a session logout
// or a service manager stops the engine through the ordinary shutdown.
class QCoreApplication;

namespace platform {

void quitOnTerminationSignals(QCoreApplication* app);

// True once such a signal has been handled. A quit before the event loop runs is lost, so the
// main routine checks this before it enters the loop.
bool terminationRequested();

}  // namespace platform
