#pragma once
// The one way the client hands something to the desktop: an address to the default browser, or
// a downloaded package to the desktop's installer. Both go to xdg-open as one argument, without
// a shell; whether the desktop then succeeds is not known.
#include <QString>

namespace platform {

// Starts xdg-open (found on PATH) with the one argument and does not wait for it. False when it
// could not be started.
bool openWithDesktop(const QString& target);

}  // namespace platform
