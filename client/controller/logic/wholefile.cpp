/*
 * Both the byte-array writer and the copier feed one routine, which checks the folder, opens a
 * QSaveFile, lets a callback push the pieces and commits only when that callback reports success.
 * A failure before the commit leaves by an early return, with its reason in the optional error
 * text. The user name check stands apart and touches no file.
 */
#include "controller/logic/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void setReason(QString* error, const QString& reason) {
  if (error != nullptr) *error = reason;
}

}  // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
  return writeWholeFileInPieces(
      path, [&bytes](const FilePieceWriter& write) { return write(bytes.constData(), bytes.size()); },
      error);
}

bool writeWholeFileInPieces(const QString& path,
                            const std::function<bool(const FilePieceWriter& write)>& produce,
                            QString* error, WholeFileKind kind) {
  const QFileInfo target(path);
  const QString folder = target.absolutePath();
  if (!QFileInfo(folder).isDir()) {
    setReason(error, QStringLiteral("no such folder: ") + folder);
    return false;
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
  QSaveFile file(path);
  // Unbuffered, so that a short write (a full disk, a size limit) shows in write's count: a
  // buffered one is lost at the commit, which then reports success.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    setReason(error, file.errorString());
    return false;
  }
  // Set while the temporary file is still empty, so no byte of the content ever lies in a file
  // with a wider mode.
  const QFileDevice::Permissions mode =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
      (kind == WholeFileKind::program ? QFileDevice::ExeOwner : QFileDevice::Permissions());
  if (!file.setPermissions(mode)) {
    setReason(error, file.errorString());
    file.cancelWriting();
    return false;
  }
  // Tells a write that fell short from a producer that gave up by itself; both come back as false.
  bool shortWrite = false;
  const bool produced = produce([&file, &shortWrite](const char* data, qint64 size) {
    // An empty piece counts as written, so an empty byte array still ends in a committed, empty
    // file.
    if (size == 0) return true;
    shortWrite = file.write(data, size) != size;
    return !shortWrite;
  });
  if (!produced) {
    setReason(error, !shortWrite                          ? QStringLiteral("text not made")
                     : file.error() == QFileDevice::NoError ? QStringLiteral("short write")
                                                            : file.errorString());
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    setReason(error, file.errorString());
    return false;
  }
  return true;
}

bool copyWholeFile(const QString& source, const QString& target, WholeFileKind kind,
                   QString* error) {
  QFile from(source);
  if (!from.open(QIODevice::ReadOnly)) {
    setReason(error, from.errorString());
    return false;
  }
  bool readFailed = false;
  const bool copied = writeWholeFileInPieces(
      target,
      [&from, &readFailed](const FilePieceWriter& write) {
        // A source of 150000 bytes goes out as 65536, 65536 and 18928 bytes; the next read gives
        // 0, which ends the loop with success. A negative count gives false instead, so a
        // half-read source is never committed.
        QByteArray piece(64 * 1024, Qt::Uninitialized);
        for (;;) {
          const qint64 got = from.read(piece.data(), piece.size());
          if (got < 0) readFailed = true;
          if (got <= 0) return got == 0;
          if (!write(piece.constData(), got)) return false;
        }
      },
      error, kind);
  // By now the writer has put its general "text not made" there; the source's own error replaces
  // it.
  if (readFailed) setReason(error, from.errorString());
  return copied;
}

bool isSafeUserName(const QString& name) {
  if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
  return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}
