#pragma once
// File and port helpers of the controller that need no controller object.
#include <QList>
#include <QObject>
#include <QString>

// Lowercase hexadecimal MD5 of the file's content; empty for a missing or empty file.
QString fileMd5Hex(const QString& path);

// True when the folder exists, else creates it with its missing parents.
bool ensureDirExists(const QString& path);

// Deletes the folder and everything in it; nothing when it does not exist.
void removeDirRecursively(const QString& path);

// The first port p with low <= p < high that no socket of the machine holds, searched over
// the range raised above the privileged ports; 0 when there is none.
int firstFreeUdpPort(int low, int high);
int firstFreeTcpPort(int low, int high);

// The per-user application-configuration folder, where "settings.ini" lives.
QString appConfigFolder();

// Empties a list that owns its objects; each is deleted once control is back in the event loop.
void releaseAll(QList<QObject*>& list);

// The engine's API port (from 200) and program port (from 300), both below 1000 before the
// raise, never the same port; 0 when none is free.
struct EnginePorts;
EnginePorts chooseEnginePorts();
