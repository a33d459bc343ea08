#pragma once
// The one way the client writes its own files: whole, through a temporary file committed by a
// rename, so that a failed write leaves the former file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

// What a written file is: the user's data (0600) or a program the user runs (0700).
enum class WholeFileKind { data, program };

// Writes bytes as the file at path. The folder must exist (nothing is created); it is kept at
// mode 0700 and the file gets 0600 (0700 for a program) before the commit. On failure gives
// false and the reason in error; the former file is left untouched.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for a text made as it is written: produce hands each piece to the writer, which says
// whether it went out whole. A false from either leaves the former file untouched.
using FilePieceWriter = std::function<bool(const char* data, qint64 size)>;
bool writeWholeFileInPieces(const QString& path,
                            const std::function<bool(const FilePieceWriter& write)>& produce,
                            QString* error = nullptr, WholeFileKind kind = WholeFileKind::data);

// Copies the file at source as the file at target, written whole as above.
bool copyWholeFile(const QString& source, const QString& target, WholeFileKind kind,
                   QString* error = nullptr);

// Whether a user name may become part of a file name: no "/", "\" or NUL, and not "." or "..".
// The empty name passes (a signed-out list file is named by its suffix alone).
bool isSafeUserName(const QString& name);
