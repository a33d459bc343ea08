#pragma once
// A process known by its id and its start time (/proc/<pid>/stat), so that an id the system
// has given to another process since never counts; what programs it runs and which UDP ports
// it holds. Stands in for the task list and for ending processes by image name.
#include <QList>
#include <QString>

namespace platform {

struct ProcessIdentity {
  qint64 pid = 0;
  quint64 startTime = 0;  // clock ticks after boot, as /proc/<pid>/stat gives it
  bool isNull() const { return pid <= 1 || startTime == 0; }
  bool operator==(const ProcessIdentity& other) const {
    return pid == other.pid && startTime == other.startTime;
  }
};

// The identity of a living process (a zombie has ended); null when there is none of that id.
ProcessIdentity identifyProcess(qint64 pid);

// Whether that very process still lives.
bool isRunning(const ProcessIdentity& process);

// The identity file "<name>.pid" in the private runtime folder: "<pid> <start time>".
bool writeIdentityFile(const QString& exeName, const ProcessIdentity& process);
ProcessIdentity readIdentityFile(const QString& exeName);

// Ends that very process: a termination request, then a kill after graceMs, and waits up to
// waitMs more for it to be gone. True when it no longer runs.
bool endProcess(const ProcessIdentity& process, int graceMs = 500, int waitMs = 2000);

// Whether the process holds a UDP socket bound to 127.0.0.1:port (or to any address).
bool holdsLoopbackUdpPort(qint64 pid, quint16 port);

// The processes of the current user whose program file (/proc/<pid>/exe) is programPath.
QList<ProcessIdentity> processesOfProgram(const QString& programPath);

}  // namespace platform
