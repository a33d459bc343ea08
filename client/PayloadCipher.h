#pragma once
// The client's side of the shared text cipher. It writes texts that the engine and the service
// read, and reads theirs. Its own choices: every text of one object carries the object's
// creation time (ms) as time stamp, and random parts use the character codes 32 to 121.
#include <QByteArray>
#include <QString>

#include "TextCipher.h"

class PayloadCipher {
 public:
  PayloadCipher();

  void setKey(const QString& key) { key_ = key.toUtf8(); }

  QByteArray encrypt(const QByteArray& plain) const;
  // The plain text, or a wrong (often empty) text for a damaged text or a wrong key.
  QByteArray decrypt(const QByteArray& cipherText) const;
  QByteArray randomText() const;
  // encrypt() for a text made and written in pieces.
  orv::cipher::Encoder encoder() const;

  QString encrypt(const QString& plain) const { return QString::fromLatin1(encrypt(plain.toUtf8())); }
  QString decrypt(const QString& cipherText) const {
    return QString::fromUtf8(decrypt(cipherText.toLatin1()));
  }

  static QByteArray xorWithKey(const QByteArray& data, const QByteArray& key);
  static QByteArray base64Encode(const QByteArray& bytes);
  static QByteArray base64Decode(const QByteArray& text);

  qint64 createdAt() const { return createdAt_; }

 private:
  QByteArray key_;
  qint64 createdAt_;
};
