// Bulletins from the service, the client's own system notices, their read marks and the two
// per-user message files that keep them across engine starts.
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

#include "PublishMsgInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/accountlogic.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/wholefile.h"

namespace {

// Part of the name on disk, spelling included: with a changed suffix the files already saved would
// no longer be found.
const QString publishSuffix = QStringLiteral("_publshInfo.json");
const QString notifySuffix = QStringLiteral("_systemNotifyInfo.json");

// The file of the signed-in user with that suffix; empty when the user name may not name a file.
QString messageFilePath(const QString& folder, const QString& suffix) {
  // Read anew at each call, so the path follows whoever is signed in at that moment.
  const QString user = UserInfo::getInstance()->userName;
  if (!isSafeUserName(user)) {
    qDebug() << "no message file for this user name";
    return QString();
  }
  return folder + QLatin1Char('/') + user + suffix;
}

// The messages a file holds, or nothing when it is missing or holds no message array.
std::optional<QList<QObject*>> readMessageFile(const QString& path, const PayloadCipher& cipher) {
  // Nothing and an empty list are different outcomes: a file with an empty array gives an empty
  // list, which the callers take over, while a missing or unreadable one makes them leave their
  // list alone.
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    qDebug() << path << "not exist";
    return std::nullopt;
  }
  const std::optional<QJsonArray> array = listFileArray(file.readAll(), cipher);
  if (!array) return std::nullopt;
  return messagesFromArray(*array);
}

// The time is logged as 0 when the list is empty or its first object is no PublishMsgInfo.
void logFirst(const QList<QObject*>& list) {
  const auto* first = list.isEmpty() ? nullptr : qobject_cast<PublishMsgInfo*>(list.first());
  qDebug() << "messages:" << list.size() << "first createTime:"
           << (first != nullptr ? first->getCreateTime() : 0);
}

// Without an id every message is marked. With one, the walk does not stop at the first match, so
// messages sharing that id are all marked. Objects of another type are passed over.
void markRead(const QList<QObject*>& list, std::optional<int> id) {
  for (QObject* object : list) {
    auto* message = qobject_cast<PublishMsgInfo*>(object);
    if (message != nullptr && (!id || message->getId() == *id)) message->setRead(true);
  }
}

}  // namespace

// Asks for everything from 0 up to now. The same two bounds go along as a tag such as
// "0:1700000000", the form that dealPublishMsg splits again. A clock at or below zero gives no
// usable end, so no request is made.
void Controller::getPublishMsgApiReq() {
  const qint64 now = nowSecs();
  if (now <= 0) return;
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("starttime"), "0");
  addFormData(form, QStringLiteral("endtime"), QByteArray::number(now));
  httpRequestFormdate(addresses.juheMsgUrl, form, QStringLiteral("0:") + QString::number(now),
                      false);
}

// Merges the bulletins of an answer into the list in memory, then saves that list and reports it.
// A refused answer changes neither list nor file and is reported with the service's own text.
void Controller::dealPublishMsg(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealPublishMsg" << answer;
  if (!codeIs(answer, 1)) {
    emit publishMsgStatus(false, tr("deal PublishMsg fail:") +
                                     jsonText(answer.value(QStringLiteral("msg"))));
    return;
  }
  const QStringList window = tag.split(QLatin1Char(':'));
  // A tag without exactly two parts skips the merge, yet the list is still saved and success
  // reported. A window whose start lies after its end, or an answer without data, returns at once
  // with neither save nor signal.
  if (window.size() == 2) {
    if (window[0].toLongLong() > window[1].toLongLong()) return;
    const QJsonArray data = answer.value(QStringLiteral("data")).toArray();
    if (data.isEmpty()) return;
    // The list is emptied when the engine stops; the file still holds the read marks.
    if (messages.publishMsgList.isEmpty()) {
      // Must come before the merge: the save below rewrites the whole file from this list, so
      // marks not loaded by then would be lost.
      if (auto stored = readMessageFile(
              messageFilePath(files.cacheFilePath, publishSuffix), files.payloadCipher))
        messages.publishMsgList = *stored;
    }
    // The flag is only ever raised here; a merge that gives 0 leaves it as it was.
    if (mergeBulletins(messages.publishMsgList, data) > 0) messages.publishShowTips = true;
    logFirst(messages.publishMsgList);
  }
  savePublishInfo(messages.publishMsgList);
  emit publishMsgStatus(true, QString());
}

// The mark is set in memory first and the whole list is then written again, even when no message
// has that id.
void Controller::setPublishReaded(int id) {
  markRead(messages.publishMsgList, id);
  savePublishInfo(messages.publishMsgList);
}

void Controller::setPublishReadedAll() {
  markRead(messages.publishMsgList, std::nullopt);
  savePublishInfo(messages.publishMsgList);
}

// Works as for the bulletins, but on the notices' own list and file, so equal ids in the two lists
// do not affect each other.
void Controller::setSystemNotifyReaded(int id) {
  markRead(messages.systemNotifyList, id);
  saveSystemNotifyInfo(messages.systemNotifyList);
}

void Controller::setSystemNotifyReadedAll() {
  markRead(messages.systemNotifyList, std::nullopt);
  saveSystemNotifyInfo(messages.systemNotifyList);
}

// Both message lists are saved through here. An empty path, which messageFilePath gives for an
// unusable user name, ends it before anything is written or reported.
bool Controller::savePublishInfoBase(const QString& path, const QList<QObject*>& list) {
  if (path.isEmpty()) return false;
  // writeWholeFile creates no folder and fails without one, so the folder has to be there first.
  ensureDirExists(files.cacheFilePath);
  QString error;
  // Encrypted with the same cipher that readMessageFile is given, so the two must change together.
  const QByteArray text = files.payloadCipher.encrypt(messageFileText(list));
  if (!writeWholeFile(path, text, &error)) {
    qDebug() << path << "file save err:" << error;
    reportSaveFailure(path, error);
    return false;
  }
  qDebug() << path << list.size() << "file save succ";
  return true;
}

bool Controller::savePublishInfo(const QList<QObject*>& list) {
  return savePublishInfoBase(messageFilePath(files.cacheFilePath, publishSuffix), list);
}

bool Controller::saveSystemNotifyInfo(const QList<QObject*>& list) {
  return savePublishInfoBase(messageFilePath(files.cacheFilePath, notifySuffix), list);
}

// The held list is released before the read, since assigning the new one would replace the
// pointers without freeing their objects. The release happens even when no stored list is found,
// and then no signal is sent.
void Controller::readPublishInfo() {
  releaseAll(messages.publishMsgList);
  auto stored =
      readMessageFile(messageFilePath(files.cacheFilePath, publishSuffix), files.payloadCipher);
  if (!stored) return;
  messages.publishMsgList = *stored;
  logFirst(messages.publishMsgList);
  emit publishMsgStatus(true, QString());
}

// Follows the same order as readPublishInfo, release first and then read, but announces the result
// through notifyMsgStatus.
void Controller::readSystemNotifyInfo() {
  releaseAll(messages.systemNotifyList);
  auto stored =
      readMessageFile(messageFilePath(files.cacheFilePath, notifySuffix), files.payloadCipher);
  if (!stored) return;
  messages.systemNotifyList = *stored;
  logFirst(messages.systemNotifyList);
  emit notifyMsgStatus(true, QString());
}
