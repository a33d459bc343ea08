// The answers, savers and small requests of features that the request layer, the dispatcher and
// the failure path call but whose own source files do not hold them yet. Each does the least its
// callers rely on: an answer handler tests its route's success code and tells its page through
// its status signal (or only logs). A feature that gets its full body moves the function into
// its own source file.
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSaveFile>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/requestlogic.h"

namespace {

int codeOf(const QJsonObject& answer) { return answer.value(QStringLiteral("code")).toInt(); }
QString msgOf(const QJsonObject& answer) { return answer.value(QStringLiteral("msg")).toString(); }

}  // namespace

void Controller::reportAnswer(const char* handler, const QJsonObject& answer, int successCode,
                              void (Controller::*signal)(bool, const QString&)) {
  qDebug().noquote() << handler
                     << QJsonDocument(redactedForLog(answer)).toJson(QJsonDocument::Compact);
  const bool ok = codeOf(answer) == successCode;
  if (signal != nullptr) emit(this->*signal)(ok, msgOf(answer));
}

// ---- the list turn's requests ----
QHttpMultiPart* Controller::userNameForm(bool enciphered) {
  const QString name = UserInfo::getInstance()->userName;
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              (enciphered ? files.payloadCipher.encrypt(name) : name).toUtf8());
  return form;
}

QHttpMultiPart* Controller::uidForm() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("uid"), QByteArray::number(UserInfo::getInstance()->uid));
  return form;
}

