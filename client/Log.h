#pragma once
// The client's log. Every message carries its source file, line and function (the client is
// built with QT_MESSAGELOGCONTEXT). With "--debug" the main routine installs myMessageOutput,
// which appends each message to the daily file log/log<yyyyMMdd>.txt below the working folder
// and echoes it to standard error.
#include <QString>
#include <QtGlobal>

extern const char* const kMessagePattern;

// "[yyyyMMdd h:mm:ss.zzz <Type> <file> <line>] :<message>" in local time, English locale.
QString logLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
