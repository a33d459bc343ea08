#pragma once
// The account feature's rules that need no controller: answer codes, the token's times, the
// bulletin merge and the message-file text, picture names and the update package's signature.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// Whether the answer's "code" is that JSON number; a text "1" is not the number 1.
bool codeIs(const QJsonObject& answer, int code);

// The token time of a sign-in answer: its top-level "timestamp" when a number other than 0,
// else now.
qint64 signInTokenTime(const QJsonObject& answer, qint64 now);

// The token time of a token-route answer: now for the number 0, 0 when "timestamp" is missing,
// else the number.
qint64 setTokenTime(const QJsonObject& answer, qint64 now);

// Sorts messages (PublishMsgInfo) newest first by creation time.
void sortNewestFirst(QList<QObject*>& messages);

// Merges the service's whole current bulletin set into the list by id: kept messages take the
// answer's texts and time and keep their read marks, withdrawn ones are released, new ones are
// appended unread in answer order. The list is then sorted newest first. Gives the count added.
int mergeBulletins(QList<QObject*>& list, const QJsonArray& data);

// The plain message-file text: a compact JSON array, keys content, createTime, id, read, title.
QByteArray messageFileText(const QList<QObject*>& messages);

// New parentless PublishMsgInfo objects from a message-file array, newest first.
QList<QObject*> messagesFromArray(const QJsonArray& array);

// One advertisement picture of the service's list.
struct ClientSourceImg {
  int picType = 0;
  int weight = 0;
  int downloaded = 0;
  QString picName;
  QString picLink;
  QString localPath;
};

// A picture name is saved only when it is a plain file name: no separator, NUL, "." or "..".
bool isPlainFileName(const QString& name);

// The downloaded pictures of one kind in ascending weight, each its index in the list.
QList<int> downloadedPicturesOfKind(const QList<ClientSourceImg>& pictures, int kind);

// What a package's signature file says once its signature has verified.
struct UpdateManifest {
  int version = 0;
  QByteArray sha256Hex;
};

// Line 1 "version=<n> sha256=<hex>", line 2 the base64 Ed25519 signature of line 1, under the
// base64 raw public key. Nothing when the text is malformed or the signature does not verify.
std::optional<UpdateManifest> verifiedManifest(const QByteArray& signatureFile,
                                               const QByteArray& publicKeyBase64);

// The file's SHA-256 in lowercase hexadecimal, read in pieces; empty when it cannot be read.
QByteArray fileSha256Hex(const QString& path);

// A downloaded package may be handed on: its manifest verifies, its digest matches and its
// version is not below the running one.
bool packageVerifies(const QString& packagePath, const QByteArray& signatureFile,
                     const QByteArray& publicKeyBase64, int runningVersion);
