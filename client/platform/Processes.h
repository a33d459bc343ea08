#pragma once
// Programs the client starts beside itself, and ending an engine that an earlier, crashed run
// left behind. A leftover is found by the pid file written when it was started and confirmed
// through /proc/<pid>/exe; processes are never matched by name, because Linux cuts names to
// 15 characters and a name match would hit other users' programs.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace platform {

// The program file beside the client for an executable name such as "Orvanet_S5_Proxy_CP.exe"
// (the Windows suffix, if any, is dropped).
QString siblingProgramPath(const QString& programDir, const QString& exeName);

// <name>.pid in the private runtime folder (platform/RuntimeFolder.h).
QString pidFilePath(const QString& exeName);

bool writePidFile(const QString& exeName, qint64 pid);
void removePidFile(const QString& exeName);

// Kills the process named in the pid file of exeName when /proc/<pid>/exe is programPath, and
// waits (up to 2 s) for it to end. Gives 0 when a process was ended, 1 when there was none to
// end (no pid file, a stale one, or a process that is another program), 2 when the kill failed.
// The pid file is removed unless the kill failed.
int killLeftover(const QString& exeName, const QString& programPath);

// The id of the process named in the pid file of exeName when it still runs programPath; 0
// when there is none. Stands in for a lookup by executable name.
qint64 runningPid(const QString& exeName, const QString& programPath);

// Starts the program file at an absolute path, without a shell and without elevation, and
// leaves it running on its own. False when the file is missing, not executable or fails to start.
bool startDetachedProgram(const QString& programPath, const QStringList& arguments, qint64* pid);

// The same start with the environment given, the standard input and output on the null device
// (the program never reads or writes the client's own channels) and the standard error shared.
bool startDetachedProgram(const QString& programPath, const QStringList& arguments,
                          const QProcessEnvironment& environment, qint64* pid);

// Whether a process of that id still exists.
bool processAlive(qint64 pid);

// Runs a command line (program and blank-separated arguments, no shell) and gives its standard
// output as local 8-bit text; empty when it cannot run or does not end within timeoutMs.
QString commandOutput(const QString& command, int timeoutMs);

}  // namespace platform
