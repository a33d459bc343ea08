#pragma once
// Small file helpers of the client tests.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Writes the whole file, making its folder.
inline void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

// The file's content, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
