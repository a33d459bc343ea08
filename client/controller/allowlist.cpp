// The account's IP allow-list at the shop host: fetch, add, delete and remark, each a counted
// request whose answer keeps the controller's copy of the list.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/accountlogic.h"
#include "controller/logic/listfiles.h"

namespace {

// Each request apart from the fetch passes along an ip, an id or a request number, and its answer
// handler reads that back from its tag to find the entry concerned. A handler first tests for code
// 1; on another code it emits its status signal with false and a text, and leaves
// allowList.whiteIpList as it was. On success it changes the list before it emits true, so a
// directly connected slot sees the new state. A successful save also fetches the whole list again.
ProxyServerInfo* entryWhere(const QList<QObject*>& list,
                            const std::function<bool(const ProxyServerInfo&)>& test) {
  for (QObject* object : list) {
    auto* entry = qobject_cast<ProxyServerInfo*>(object);
    if (entry != nullptr && test(*entry)) return entry;
  }
  return nullptr;
}

// The two parts are joined with nothing between them, so the prefix brings its own colon: "del
// white ip list fail:" with the msg "no id" gives "del white ip list fail:no id".
QString failureText(const QString& what, const QJsonObject& answer) {
  return what + jsonText(answer.value(QStringLiteral("msg")));
}

}  // namespace

void Controller::getWhiteListReq() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("size"), "500");
  // The counter rises only when the call returns true.
  if (httpRequestFormdate(addresses.whiteListUrl, form, QString(), true))
    ++requests.waitSetPortChan;
}

void Controller::saveWhiteIpReq(const QString& ip) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("white_type"), "other");
  // The ip is also the tag, since dealSaveWhiteIp takes the address of a new entry from there and
  // not from the answer.
  if (httpRequestFormdate(addresses.saveWhiteIpUrl, form, ip, true)) ++requests.waitSetPortChan;
}

void Controller::delWhiteIpReq(int id) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("id"), QByteArray::number(id));
  addFormData(form, QStringLiteral("white_type"), "other");
  // The id travels as decimal text, which dealDelWhiteIp turns back into a number.
  if (httpRequestFormdate(addresses.delWhiteIpUrl, form, QString::number(id), true))
    ++requests.waitSetPortChan;
}

void Controller::remarkWhiteIpReq(int id, const QString& mark) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("id"), QByteArray::number(id));
  addFormData(form, QStringLiteral("mark"), mark.toUtf8());
  addFormData(form, QStringLiteral("white_type"), "other");
  // Each remark gets its own number, so two remarks on the same id stay apart: with nextRemark at
  // 4 they are kept under 5 and 6.
  const int request = ++allowList.nextRemark;
  // Stored before the post, because the handler finds the id and text only here, and the answer
  // may be handled before the call returns.
  allowList.pendingRemarks.insert(request, {id, mark});
  // Without this a failed post would leave its entry behind; removing a key that is already gone
  // does nothing.
  if (!countedSyncPost(addresses.updateWhiteMarkUrl, form, QString::number(request)))
    allowList.pendingRemarks.remove(request);
}

void Controller::dealGetWhiteList(QJsonObject& answer) {
  qDebug() << "dealGetWhiteList" << answer;
  if (!codeIs(answer, 1)) {
    emit getWhiteIPListStatus(false, failureText(tr("get white ip list fail:"), answer));
    return;
  }
  releaseAll(allowList.whiteIpList);
  // A ret_data or list that is absent or of another type reads as an empty array, so the list ends
  // up empty and the status is still true.
  const QJsonArray entries =
      answer.value(QStringLiteral("ret_data")).toObject().value(QStringLiteral("list")).toArray();
  for (const QJsonValue& value : entries) {
    const QJsonObject element = value.toObject();
    auto* entry = new ProxyServerInfo(nullptr);
    entry->setId(jsonInt32(element.value(QStringLiteral("id"))));
    entry->setIp(jsonText(element.value(QStringLiteral("mark_ip"))));
    entry->setBindTime(jsonWholeNumber(element.value(QStringLiteral("created_at"))));
    entry->setRemark(jsonText(element.value(QStringLiteral("mark"))));
    allowList.whiteIpList.append(entry);
  }
  emit getWhiteIPListStatus(true, QString());
}

void Controller::dealSaveWhiteIp(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealSaveWhiteIp" << answer;
  if (!codeIs(answer, 1)) {
    emit saveWhiteIPListStatus(false, failureText(tr("save white ip list fail:"), answer));
    return;
  }
  const qint64 stamp = jsonWholeNumber(answer.value(QStringLiteral("timestamp")));
  ProxyServerInfo* entry = entryWhere(allowList.whiteIpList,
                                      [&tag](const ProxyServerInfo& e) { return e.getIp() == tag; });
  // An address already listed keeps its entry and id and only gets a new bind time, so saving it
  // twice makes no duplicate.
  if (entry == nullptr) {
    entry = new ProxyServerInfo(nullptr);
    entry->setId(jsonInt32(answer.value(QStringLiteral("ret_data"))));
    entry->setIp(tag);
    allowList.whiteIpList.append(entry);
  }
  entry->setBindTime(stamp);
  emit saveWhiteIPListStatus(true, QString());
  // The entry made above serves until the answer to this fetch replaces the whole list.
  getWhiteListReq();
}

void Controller::dealDelWhiteIp(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealDelWhiteIp" << answer;
  if (!codeIs(answer, 1)) {
    emit delWhiteIPListStatus(false, failureText(tr("del white ip list fail:"), answer));
    return;
  }
  bool isNumber = false;
  const int id = tag.toInt(&isNumber);
  // toInt gives 0 for text that is not a number, so isNumber is tested too; otherwise such a tag
  // would match an entry with id 0.
  if (ProxyServerInfo* entry = entryWhere(
          allowList.whiteIpList,
          [isNumber, id](const ProxyServerInfo& e) { return isNumber && e.getId() == id; })) {
    // Taken out of the list before it is deleted, so the list never holds a dangling pointer;
    // deleteLater leaves the object alive until control is back in the event loop.
    allowList.whiteIpList.removeOne(entry);
    entry->deleteLater();
  }
  emit delWhiteIPListStatus(true, QString());
}

void Controller::dealRemarkWhiteIp(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealRemarkWhiteIp" << answer;
  const auto pending = allowList.pendingRemarks.constFind(tag.toInt());
  const bool known = pending != allowList.pendingRemarks.constEnd();
  // Copied out because the remove on the next line invalidates the iterator. That remove comes
  // before the code test, so a refused remark leaves the map as well.
  const AllowList::PendingRemark asked = known ? *pending : AllowList::PendingRemark{};
  allowList.pendingRemarks.remove(tag.toInt());
  if (!codeIs(answer, 1)) {
    emit remarkWhiteIPListStatus(false, failureText(tr("remark white ip list fail:"), answer));
    return;
  }
  if (known)
    if (ProxyServerInfo* entry =
          entryWhere(allowList.whiteIpList,
                     [&asked](const ProxyServerInfo& e) { return e.getId() == asked.id; }))
    entry->setRemark(asked.mark);
  emit remarkWhiteIPListStatus(true, QString());
}
