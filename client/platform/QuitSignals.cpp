/*
 * Carries a termination signal into the Qt event loop: the handler writes a byte to one end of a
 * socket pair, and a notifier on the other end reads it, sets the flag and quits.
 */
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

int signalPipe[2] = {-1, -1};
bool terminated = false;

// Only async-signal-safe calls such as write() may run here, so no Qt call does.
void onSignal(int) {
  const char byte = 1;
  (void)!::write(signalPipe[1], &byte, 1);
}

}  // namespace

void quitOnTerminationSignals(QCoreApplication* app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
    char byte;
    (void)!::read(signalPipe[0], &byte, 1);
    terminated = true;
    app->quit();
  });
  // Handlers are installed last, when signalPipe already holds open descriptors.
  struct sigaction action {};
  action.sa_handler = &onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signo, &action, nullptr);
}

bool terminationRequested() { return terminated; }

}  // namespace platform
