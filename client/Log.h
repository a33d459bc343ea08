#pragma once
// The client's log. Every message carries its source file, line and function (the client is
// built with QT_MESSAGELOGCONTEXT). With "--debug" the main routine installs myMessageOutput,
// which appends each message to the daily file log<yyyyMMdd>.txt in logFolder() and echoes it to
// standard error.
#include <QString>
#include <QtGlobal>

extern const char* const kMessagePattern;

// "[yyyyMMdd h:mm:ss.zzz <Type> <file> <line>] :<message>" in local time, English locale.
QString logLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Where a Linux user looks for a program's log: $XDG_STATE_HOME/Orvanet/log, or
// ~/.local/state/Orvanet/log where that variable is unset or not an absolute path.
QString logFolder();

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
