#pragma once
// Writes a stack trace into the dump folder when the client dies of a fatal signal, then lets
// the signal end the process as it would have.
#include <QString>

namespace platform {

// Creates the folder when it is missing (logging "Failed to set dump path which not exists: %s"
// when it still does not exist) and installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL
// and SIGABRT. A relative folder is taken below the application folder.
void installCrashHandler(const QString& dumpFolder, const QString& applicationDir);

}  // namespace platform
