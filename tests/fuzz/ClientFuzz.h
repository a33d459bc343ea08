#pragma once
// What the client's fuzz targets share: one QCoreApplication and one headless controller per
// process, in a home folder of their own whose service settings name only closed loopback ports,
// so that whatever an answer or a file makes the controller send goes nowhere; the event loop
// pumped after each input; the controller's lists emptied before the next.
#include <QByteArray>
#include <QString>
#include <cstdint>

class Controller;

namespace orv::fuzz {

// The update key of the fuzz settings (base64 of a raw Ed25519 public key): client_seeds.py
// signs the update target's seeds with its private half, a key of those seeds alone.
inline constexpr const char* kUpdateKey = "ebVWLo/mVPlAeLES6KmLp5AfhTrmlb7X4OORC60ElmQ=";

// The controller, made on first use with the application and the home folder, with the start-up's
// port table; the signed-in user is "fuzz".
Controller& controller();

// The per-user folder the controller reads and writes its files in.
QString cacheFolder();

// Writes bytes to path whole; stops the run when it cannot (the input would test nothing).
void writeInput(const QString& path, const QByteArray& bytes);

// Runs what the input left posted (queued signals, timers due, deferred deletions).
void pump();

// Runs the event loop until every request still running has failed (each goes to a closed
// port) and its failure was handled. False when some were still running after five seconds.
bool settleRequests(Controller& controller);

// Lets the requests still running fail, then empties every list of lines and messages and frees the port table, as a stopped engine
// leaves them, so that one input does not steer the next.
void resetLists(Controller& controller);

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

}  // namespace orv::fuzz
