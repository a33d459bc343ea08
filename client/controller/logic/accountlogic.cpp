/*
 * Holds the account rules as free functions over JSON, message objects and files. Bulletins from
 * the service are merged into a list of PublishMsgInfo objects, which can be written out as text
 * and rebuilt from an array, ending newest first after a merge or a rebuild. For updates,
 * packageVerifies ties the steps together: the signature is checked first, the manifest is read
 * only from the signed line, and then the version and the file's digest are compared.
 */
#include "controller/logic/accountlogic.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <algorithm>
#include <openssl/evp.h>

#include "PublishMsgInfo.h"
#include "controller/logic/listfiles.h"

// Compared as a double, so 1.5 does not pass for 1; a missing code is not a number and gives
// false.
bool codeIs(const QJsonObject& answer, int code) {
  const QJsonValue value = answer.value(QStringLiteral("code"));
  return value.isDouble() && value.toDouble() == code;
}

qint64 signInTokenTime(const QJsonObject& answer, qint64 now) {
  const qint64 stamp = jsonWholeNumber(answer.value(QStringLiteral("timestamp")));
  return stamp != 0 ? stamp : now;
}

qint64 setTokenTime(const QJsonObject& answer, qint64 now) {
  const QJsonValue stamp = answer.value(QStringLiteral("timestamp"));
  // The number 0 must be caught before the conversion, which gives 0 for a missing stamp too:
  // {"timestamp":0} yields now, while {} yields 0.
  if (stamp.isDouble() && stamp.toDouble() == 0) return now;
  return jsonWholeNumber(stamp);
}

namespace {

PublishMsgInfo* message(QObject* object) { return qobject_cast<PublishMsgInfo*>(object); }

// Leaves the id and read mark alone, which lets a merge refresh a kept message without making it
// unread again.
void fillMessage(PublishMsgInfo& target, const QJsonObject& element) {
  target.setCreateTime(jsonInt32(element.value(QStringLiteral("createTime"))));
  target.setTitle(jsonText(element.value(QStringLiteral("title"))));
  target.setContent(jsonText(element.value(QStringLiteral("content"))));
}

}  // namespace

void sortNewestFirst(QList<QObject*>& messages) {
  // The stable sort keeps messages of equal time in their previous order: times 5, 9, 5 become 9,
  // 5, 5 with the two fives unswapped.
  std::stable_sort(messages.begin(), messages.end(), [](QObject* a, QObject* b) {
    const PublishMsgInfo* first = message(a);
    const PublishMsgInfo* second = message(b);
    return first != nullptr && second != nullptr && first->getCreateTime() > second->getCreateTime();
  });
}

// With ids 1 and 2 in the list and 2 and 3 in the data, message 1 is released, 2 is refilled, 3 is
// added and the result is 1. Empty data therefore empties the list.
int mergeBulletins(QList<QObject*>& list, const QJsonArray& data) {
  const auto elementWithId = [&data](int id) -> std::optional<QJsonObject> {
    for (const QJsonValue& value : data) {
      const QJsonObject element = value.toObject();
      if (jsonInt32(element.value(QStringLiteral("id"))) == id) return element;
    }
    return std::nullopt;
  };
  for (auto it = list.begin(); it != list.end();) {
    PublishMsgInfo* kept = message(*it);
    const std::optional<QJsonObject> element =
        kept == nullptr ? std::nullopt : elementWithId(kept->getId());
    if (!element) {
      (*it)->deleteLater();
      // Erasing gives the next position, so the loop must not advance the iterator as well.
      it = list.erase(it);
      continue;
    }
    fillMessage(*kept, *element);
    ++it;
  }
  const auto listHas = [&list](int id) {
    // The cast needs no null check, as the loop above has already removed entries that are not
    // messages.
    return std::any_of(list.begin(), list.end(), [id](QObject* o) { return message(o)->getId() == id; });
  };
  int added = 0;
  QList<QObject*> fresh;
  for (const QJsonValue& value : data) {
    const QJsonObject element = value.toObject();
    const int id = jsonInt32(element.value(QStringLiteral("id")));
    // An id repeated within the data is added once. Its first element wins, as it does for kept
    // messages in elementWithId.
    if (listHas(id) || std::any_of(fresh.begin(), fresh.end(),
                                   [id](QObject* o) { return message(o)->getId() == id; }))
      continue;
    auto* created = new PublishMsgInfo(nullptr);
    created->setId(id);
    created->setRead(false);
    fillMessage(*created, element);
    fresh.append(created);
    ++added;
  }
  list.append(fresh);
  sortNewestFirst(list);
  return added;
}

QByteArray messageFileText(const QList<QObject*>& messages) {
  // Written by hand: QJsonObject sorts its keys, and the key order here is the file's own.
  QByteArray text = "[";
  bool first = true;
  for (QObject* object : messages) {
    const PublishMsgInfo* m = message(object);
    // Skipped entries are why the comma depends on a flag and not on the position: a skipped first
    // entry leaves no stray comma.
    if (m == nullptr) continue;
    const auto string = [](const QString& value) {
      // QJsonDocument takes an array or object, not a bare string. The text is wrapped in an array
      // and the two brackets are cut off, leaving it quoted and escaped.
      const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
      return wrapped.mid(1, wrapped.size() - 2);
    };
    if (!first) text += ',';
    first = false;
    text += "{\"content\":" + string(m->getContent()) +
            ",\"createTime\":" + QByteArray::number(m->getCreateTime()) +
            ",\"id\":" + QByteArray::number(m->getId()) +
            ",\"read\":" + (m->getRead() ? "true" : "false") + ",\"title\":" + string(m->getTitle()) +
            "}";
  }
  return text + "]";
}

QList<QObject*> messagesFromArray(const QJsonArray& array) {
  QList<QObject*> messages;
  for (const QJsonValue& value : array) {
    const QJsonObject element = value.toObject();
    auto* created = new PublishMsgInfo(nullptr);
    created->setRead(jsonFlag(element.value(QStringLiteral("read"))));
    created->setId(jsonInt32(element.value(QStringLiteral("id"))));
    fillMessage(*created, element);
    messages.append(created);
  }
  sortNewestFirst(messages);
  return messages;
}

// Both kinds of slash are refused on every platform, so the name cannot lead into another
// directory. A NUL would end the path early in C calls.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}

QList<int> downloadedPicturesOfKind(const QList<ClientSourceImg>& pictures, int kind) {
  QList<int> indexes;
  for (int i = 0; i < pictures.size(); ++i)
    if (pictures[i].picType == kind && pictures[i].downloaded == 1) indexes.append(i);
  // Weights 3, 1, 3 give indexes 1, 0, 2, as equal weights keep list order. The indexes hold only
  // while the picture list is unchanged.
  std::stable_sort(indexes.begin(), indexes.end(),
                   [&pictures](int a, int b) { return pictures[a].weight < pictures[b].weight; });
  return indexes;
}

std::optional<UpdateManifest> verifiedManifest(const QByteArray& signatureFile,
                                               const QByteArray& publicKeyBase64) {
  const QList<QByteArray> lines = signatureFile.split('\n');
  if (lines.size() < 2) return std::nullopt;
  // Trimming drops a carriage return, so Windows line ends do not alter the bytes being verified.
  const QByteArray statement = lines[0].trimmed();
  const QByteArray signature = QByteArray::fromBase64(lines[1].trimmed());
  const QByteArray key = QByteArray::fromBase64(publicKeyBase64.trimmed());
  // A raw Ed25519 public key has 32 bytes and a signature 64; the key call below reads exactly 32
  // bytes.
  if (key.size() != 32 || signature.size() != 64) return std::nullopt;

  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), 32);
  if (pkey == nullptr) return std::nullopt;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so the digest argument must be null and the whole statement is
  // verified in a single call.
  const bool verified =
      context != nullptr && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, pkey) == 1 &&
      EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
                       size_t(signature.size()),
                       reinterpret_cast<const unsigned char*>(statement.constData()),
                       size_t(statement.size())) == 1;
  // Reached on success and failure alike, so neither object leaks; freeing a null context is
  // allowed.
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(pkey);
  if (!verified) return std::nullopt;

  // Nine digits at most keep the version within an int: 999999999 is below 2147483647. Hexadecimal
  // must be lowercase, the form fileSha256Hex gives.
  static const QRegularExpression form(QStringLiteral("^version=(\\d{1,9}) sha256=([0-9a-f]{64})$"));
  const QRegularExpressionMatch match = form.match(QString::fromLatin1(statement));
  if (!match.hasMatch()) return std::nullopt;
  return UpdateManifest{match.captured(1).toInt(), match.captured(2).toLatin1()};
}

QByteArray fileSha256Hex(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

bool packageVerifies(const QString& packagePath, const QByteArray& signatureFile,
                     const QByteArray& publicKeyBase64, int runningVersion) {
  const std::optional<UpdateManifest> manifest = verifiedManifest(signatureFile, publicKeyBase64);
  // An equal version passes, a lower one does not. The file is hashed only after the signature and
  // version hold, and an unreadable file's empty digest can never equal the manifest's 64
  // characters.
  return manifest.has_value() && manifest->version >= runningVersion &&
         fileSha256Hex(packagePath) == manifest->sha256Hex;
}
