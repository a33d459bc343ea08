// Proxy checks through a bound local port, their outcomes, and the history of check addresses.
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/bindbook.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/wholefile.h"

namespace {

// Asks the engine's local interface to test a line through a bound port and acts on the outcome.
// The request carries a tag, ip^oper or ip^oper^url, which comes back with the answer or the
// timeout and is split there to learn what the check was for. An answered changeIp check ends in
// checkProxyIpStatus; a checkIp check takes the bind waiting in binding.checkedBinds and either
// carries it out or frees its port. The remaining methods keep the user's check addresses in
// memory and in a JSON file.
const QString changeBeginning = QStringLiteral("操作行为（IP更换），更换ip=");
const QString checkBeginning = QStringLiteral("操作行为（IP检测），检测ip=");

// The check address as the service's log may hold it: without user name, password or query.
QString loggableAddress(const QString& encoded) {
  // The text is taken as percent-encoded. After the scheme, u:p@host:80/a?k=1#x is logged as
  // host:80/a.
  return QUrl::fromEncoded(encoded.toLatin1())
      .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

}  // namespace

void Controller::sendProxyCheck(const QString& port, const QString& url, const QString& tag) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // The check enters through the port on this machine's own address, so it tests the whole path by
  // way of the engine, not just the exit.
  addFormData(form, QStringLiteral("proxy"), (identity.localIp + QLatin1Char(':') + port).toUtf8());
  if (!url.isEmpty()) addFormData(form, QStringLiteral("url"), url.toUtf8());
  httpRequestFormdateWithTimeout(addresses.localApiBase + addresses.checkProxyRoute, form, tag,
                                 false, checkTimeoutSecs);
}

void Controller::checkProxy(const QString& ip, const QString& oper) {
  const LinePtr line = findInSelectProxyListByIp(lists.proxyTodayServerInfoList, ip);
  // An address missing from the today list gives port 0 and is treated like a line without a bound
  // port.
  checkProxyOnPort(ip, line ? line->getBindPort() : 0, oper);
}

void Controller::checkProxyOnPort(const QString& ip, int port, const QString& oper) {
  if (port == 0) {
    if (oper == QLatin1String("changeIp")) {
      uploadClientLog(QStringLiteral("WARN"),
                      changeBeginning + ip + QStringLiteral(",没有绑定端口，未更换"));
      // Here true means that no replacement is due, not that the exit was tested; the text tells
      // the two apart.
      emit checkProxyIpStatus(true, QStringLiteral("not bind port"));
    } else {
      // Nothing to check through: a check of port 0 would report a working exit as faulty.
      qDebug() << "checkProxy" << ip << "holds no port, not checked";
    }
    return;
  }
  sendProxyCheck(QString::number(port), QString(), ip + QLatin1Char('^') + oper);
}

void Controller::checkProxyUrl(const QString& ip, const QString& oper, const QString& url,
                               const QString& port) {
  // The url goes last and must hold no raw '^': the split would cut it there, and the key looked
  // up later would miss the waiting bind. Encoded as %5E it passes whole.
  sendProxyCheck(port, url, ip + QLatin1Char('^') + oper + QLatin1Char('^') + url);
}

void Controller::dealCheckProxyStatus(QJsonObject& answer, const QString& tag) {
  const QStringList parts = tag.split(QLatin1Char('^'));
  const QString ip = parts.value(0);
  const QString oper = parts.size() >= 2 ? parts.at(1) : QString();
  const QString url = parts.value(2);
  const int code = answer.value(QStringLiteral("code")).toInt();
  qDebug() << "dealCheckProxyStatus" << ip << oper << code;
  // Only a code other than 0 and -2 emits false and so opens the way to a replacement; with -2 the
  // client's own network is down, which says nothing against the exit.
  if (oper == QLatin1String("changeIp")) {
    if (code == 0) {
      uploadClientLog(QStringLiteral("WARN"),
                      changeBeginning + ip + QStringLiteral(",IP状态正常，未更换"));
      emit checkProxyIpStatus(true, QString());
    } else if (code == -2) {
      uploadClientLog(QStringLiteral("WARN"),
                      changeBeginning + ip + QStringLiteral(",客户端网络不通，未更换"));
      // Not a working exit: the page tells the user to look at the network instead.
      emit checkProxyIpStatus(true, QStringLiteral("network error"));
    } else {
      uploadClientLog(QStringLiteral("ERROR"),
                      changeBeginning + ip + QStringLiteral(",IP状态异常，可以更换"));
      emit checkProxyIpStatus(false, answer.value(QStringLiteral("msg")).toString());
    }
    return;
  }
  if (oper == QLatin1String("checkIp")) {
    // Taking the entry removes it, so a waiting bind is settled once, by the answer or by the
    // timeout. Port 0 below stands for no bind waiting.
    const CheckedBind bind = binding.checkedBinds.take(Binding::checkKey(ip, url));
    if (code == 0) {
      uploadClientLog(QStringLiteral("INFO"), checkBeginning + ip + QStringLiteral(",url=") +
                                                  loggableAddress(url) +
                                                  QStringLiteral(",IP状态正常，可绑定"));
      if (bind.port == 0) {
        qDebug() << "no bind waits for the check of" << ip;
        return;
      }
      setPortSessionExt(bind.sessionId, ip, bind.port, bind.server, bind.sn, 0, bind.area,
                        bind.region, true, true, QStringLiteral("checkIp"));
      return;
    }
    if (code == -2) {
      uploadClientLog(QStringLiteral("WARN"),
                      checkBeginning + ip + QStringLiteral(",客户端网络不通，不绑定"));
    } else {
      uploadClientLog(QStringLiteral("WARN"), checkBeginning + ip + QStringLiteral(",url=") +
                                                  loggableAddress(url) +
                                                  QStringLiteral(",IP状态异常，不绑定"));
    }
    // The mark and the freed port come before the signal, so a directly connected receiver runs
    // after both.
    markNewestCheck(ip, -1);
    // The engine authenticated the line on the port before the check; it is not to be used.
    freeEnginePortAfterFailure(bind.port);
    emit checkPortSessionStatus(false, code == -2 ? QStringLiteral("network error")
                                                  : QStringLiteral("proxy ip error"));
    return;
  }
  // Checks with another oper emit no signal; a faulty exit is only reported, and a dead client
  // network is not held against it.
  if (code != 0 && code != -2) uploadTarnwickException(ip);
}

void Controller::dealCheckProxyTimeOut(const QString& tag) {
  const QStringList parts = tag.split(QLatin1Char('^'));
  // Only checkIp has a bind and a port to clean up; a changeIp check that times out emits nothing
  // here.
  if (parts.value(1) != QLatin1String("checkIp")) return;
  const CheckedBind bind = binding.checkedBinds.take(Binding::checkKey(parts.value(0), parts.value(2)));
  markNewestCheck(parts.value(0), -1);
  freeEnginePortAfterFailure(bind.port);
  emit checkPortSessionTimeout();
}

QList<QObject*> Controller::getCheckIpInfo() const { return lists.proxyCheckIpInfoList.view(); }

QList<QObject*> Controller::getCheckIpInfoFirst() const {
  QList<QObject*> first;
  if (!lists.proxyCheckIpInfoList.isEmpty()) first << lists.proxyCheckIpInfoList.first().data();
  return first;
}

QStringList Controller::getCheckUrlHistoryList() const { return lists.checkUrlHistory; }

QString Controller::checkUrlHistoryPath() const {
  const QString user = UserInfo::getInstance()->userName;
  // The user name becomes part of a file name, so an unfit one yields an empty path, which loading
  // and saving both treat as no file.
  if (!isSafeUserName(user)) return {};
  return files.cacheFilePath + QLatin1Char('/') + user + QStringLiteral("_checkUrls.json");
}

void Controller::prependCheckUrlHistoryList(const QString& url) {
  // A known address keeps its place instead of moving to the front. With a maximum of 3, adding d
  // to c, b, a leaves d, c, b.
  if (!lists.checkUrlHistory.contains(url)) lists.checkUrlHistory.prepend(url);
  while (lists.checkUrlHistory.size() > lists.checkUrlHistoryMax)
    lists.checkUrlHistory.removeLast();
  saveQStringListToJson(lists.checkUrlHistory, checkUrlHistoryPath());
}

void Controller::emptyCheckUrlHistoryList() {
  lists.checkUrlHistory.clear();
  saveQStringListToJson(lists.checkUrlHistory, checkUrlHistoryPath());
}

QStringList Controller::loadQStringListFromJson(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    qWarning() << "无法打开文件：" << path;
    return {};
  }
  const QJsonDocument document = readJson(file.readAll());
  if (!document.isArray()) {
    qDebug() << "JSON 数据不是数组";
    return {};
  }
  QStringList texts;
  // Entries that are not strings are skipped: ["a", 1, "b"] loads as a, b.
  for (const QJsonValue& value : document.array())
    if (value.isString()) texts << value.toString();
  return texts;
}

bool Controller::saveQStringListToJson(const QStringList& list, const QString& path) {
  QString error;
  // An empty path fails before anything is written and is not reported as a save failure, since no
  // file was meant.
  if (path.isEmpty() ||
      !writeWholeFile(path, QJsonDocument(QJsonArray::fromStringList(list)).toJson(), &error)) {
    qDebug() << "无法打开文件：" << path << error;
    if (!path.isEmpty()) reportSaveFailure(path, error);
    return false;
  }
  qDebug() << "QStringList 已成功保存到" << path;
  return true;
}
