#pragma once
// The client's log. Every message carries its source file, line and function (the client is
// built with QT_MESSAGELOGCONTEXT). With "--debug" the main routine installs myMessageOutput,
// which appends each message to the daily file log<yyyyMMdd>.txt in logFolder() and echoes it to
// standard error.
#include <QString>
#include <QtGlobal>

extern const char* const kMessagePattern;

// Call first in main, before any thread starts: names the system's zone in TZ when TZ is unset.
// Unset, the C library looks at /etc/localtime again (a file-system call) for every local time it
// makes, every log line's included: a today list of 20,000 lines logged its lines for a third of a
// second on the GUI thread. Named, the zone is read once per run (a zone changed while the client
// runs shows at its next start).
void readLocalZoneOnce();

// "[yyyyMMdd h:mm:ss.zzz <Type> <file> <line>] :<message>" in local time, English locale.
QString logLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Where a Linux user looks for a program's log: $XDG_STATE_HOME/Orvanet/log, or
// ~/.local/state/Orvanet/log where that variable is unset or not an absolute path.
QString logFolder();

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The console log without "--debug": each message in the pattern's format, formatted and written
// to standard error by a thread of its own, so that a handler that logs a line per list entry
// (20,000 of them) does not format and write each on its own thread. A line's time is when that
// thread formats it (within milliseconds of the message). A fatal message is written at once,
// after the lines before it.
void writeLogAside(QtMsgType type, const QMessageLogContext& context, const QString& message);
