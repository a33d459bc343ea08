/*
 * Adapts the byte-string functions of orv::cipher to Qt's QByteArray. Each call lends its input as
 * a view, lets the shared code do the work and copies the result back. Key and creation time are
 * the object's only state, so setKey has to come before encrypt, encoder or decrypt.
 */
#include "PayloadCipher.h"

#include <QDateTime>
#include <cstdlib>
#include <string_view>

#include "TextCipher.h"

namespace {

// Borrows the bytes without copying: the array must outlive the view and stay unchanged meanwhile.
std::string_view view(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// The length is passed along, so zero bytes inside the text survive.
QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), int(text.size())); }

}  // namespace

PayloadCipher::PayloadCipher() : createdAt_(QDateTime::currentMSecsSinceEpoch()) {}

QByteArray PayloadCipher::randomText() const {
  QByteArray text(13, ' ');
  // The C runtime's generator, never seeded: the reader never looks at these characters.
  for (char& c : text) c = char(32 + std::rand() % 90);
  return text;
}

QByteArray PayloadCipher::encrypt(const QByteArray& plain) const {
  // The time is fixed at construction, so two texts of one object differ only in their random part
  // when key and plain text are equal.
  const QByteArray timeStamp = QByteArray::number(createdAt_);
  return bytesOf(orv::cipher::encode(view(plain), view(key_), view(timeStamp), view(randomText())));
}

orv::cipher::Encoder PayloadCipher::encoder() const {
  const QByteArray timeStamp = QByteArray::number(createdAt_);
  return orv::cipher::Encoder(view(key_), view(timeStamp), view(randomText()));
}

QByteArray PayloadCipher::decrypt(const QByteArray& cipherText) const {
  return bytesOf(orv::cipher::decode(view(cipherText), view(key_), orv::cipher::Reader::client));
}

QByteArray PayloadCipher::xorWithKey(const QByteArray& data, const QByteArray& key) {
  return bytesOf(orv::cipher::xorWithKey(view(data), view(key)));
}

QByteArray PayloadCipher::base64Encode(const QByteArray& bytes) {
  return bytesOf(orv::cipher::base64Encode(view(bytes)));
}

QByteArray PayloadCipher::base64Decode(const QByteArray& text) {
  return bytesOf(orv::cipher::base64Decode(view(text), orv::cipher::Reader::client).bytes);
}
