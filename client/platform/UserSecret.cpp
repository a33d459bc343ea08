/*
 * Seals a text with AES-256-GCM and opens it again, using one key file per user. Sealing creates
 * the key when there is no usable one; opening only reads it, because a new key could not open an
 * old text. Both directions share the layout of prefix, nonce, tag and cipher text, so a change to
 * one needs the same change in the other. A failure at any step gives an empty string.
 */
#include "platform/UserSecret.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace platform {
namespace {

constexpr int kKeyBytes = 32;
// 12 bytes is the default GCM nonce length in OpenSSL, so no length is set on the context; another
// size would need that call in both directions.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const QString kPrefix = QStringLiteral("orv1:");

QString keyPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Orvanet/secret.key");
}

QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  // The generator fills whole 32-bit words, so count must be a multiple of 4, as 32 and 12 are.
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + count));
  return bytes;
}

QByteArray readKey() {
  QFile file(keyPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  // One byte beyond the key length is asked for so that a file that is too long shows: it reads as
  // 33 bytes and is refused.
  const QByteArray key = file.read(kKeyBytes + 1);
  return key.size() == kKeyBytes ? key : QByteArray();
}

// Made once, readable and writable by the owner only, never replaced while readable.
QByteArray readOrCreateKey() {
  QByteArray key = readKey();
  if (!key.isEmpty()) return key;
  const QString path = keyPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);  // a damaged key protects nothing any more
  const QByteArray name = QFile::encodeName(path);
  // O_EXCL lets just one of several instances create the file, and the mode given here keeps it
  // from other users from the moment it exists.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return readKey();  // another instance made it meanwhile
  key = randomBytes(kKeyBytes);
  // After a short write no key is returned; the file left behind has the wrong length, so
  // readKey() refuses it and the next call replaces it.
  const bool written = ::write(fd, key.constData(), size_t(key.size())) == kKeyBytes;
  ::close(fd);
  return written ? key : QByteArray();
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& b) {
  return reinterpret_cast<const unsigned char*>(b.constData());
}

}  // namespace

QString protectForUser(const QString& secret) {
  const QByteArray key = readOrCreateKey();
  if (key.isEmpty()) return {};
  const QByteArray plain = secret.toUtf8();
  // GCM breaks down when a nonce repeats under the same key, so each call draws a new one; the
  // same secret therefore gives a different text each time.
  const QByteArray nonce = randomBytes(kNonceBytes);
  QByteArray sealed(plain.size() + 16, Qt::Uninitialized);
  QByteArray tag(kTagBytes, Qt::Uninitialized);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sealed.data()), &len, bytes(plain),
                        plain.size()) != 1)
    return {};
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(sealed.data()) + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
    return {};
  sealed.truncate(total + len);
  // An 8-byte secret makes 12 + 16 + 8 = 36 bytes, which is 48 base64 characters and 53 with the
  // prefix.
  return kPrefix + QString::fromLatin1((nonce + tag + sealed).toBase64());
}

QString unprotectForUser(const QString& protectedText) {
  if (!protectedText.startsWith(kPrefix)) return {};
  const QByteArray raw = QByteArray::fromBase64(protectedText.mid(kPrefix.size()).toLatin1());
  const QByteArray key = readKey();
  // Exactly 28 bytes is accepted: that is a sealed empty secret.
  if (key.isEmpty() || raw.size() < kNonceBytes + kTagBytes) return {};
  const QByteArray nonce = raw.left(kNonceBytes);
  QByteArray tag = raw.mid(kNonceBytes, kTagBytes);
  const QByteArray sealed = raw.mid(kNonceBytes + kTagBytes);
  QByteArray plain(sealed.size() + 16, Qt::Uninitialized);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int total = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes(sealed),
                        sealed.size()) != 1)
    return {};
  total = len;
  // The tag must be set before the final step, which checks it. Until that succeeds the decrypted
  // bytes are unverified, so they are not returned.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1)
    return {};
  plain.truncate(total + len);
  return QString::fromUtf8(plain);
}

}  // namespace platform
