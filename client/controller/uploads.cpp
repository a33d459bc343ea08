// The reports the client sends to the service's API host: user-log lines of the proxy checks,
// the IP of a line whose check failed, and the details of a failed or timed-out bind. Nothing
// looks at their answers.
#include <QHttpMultiPart>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace {

// Form fields are sent as text; a negative value keeps its sign, so -1 becomes "-1".
QByteArray decimal(int value) { return QByteArray::number(value); }

}  // namespace

// Only the user's name is enciphered; level and desc travel as given, so a caller should put
// nothing in desc that has to be enciphered.
void Controller::uploadClientLog(const QString& level, const QString& desc) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("level"), level.toUtf8());
  addFormData(form, QStringLiteral("desc"), desc.toUtf8());
  httpRequestFormdate(addresses.webDomain + addresses.clientLogUploadRoute, form, QString(), true);
}

// The caller knows just the IP, so the session id is looked up in today's list. When no line there
// has that IP, the report still goes out, with an empty session_id.
void Controller::uploadTarnwickException(const QString& ip) {
  QString sessionId;
  for (QObject* object : lists.proxyTodayServerInfoList) {
    // The list holds plain QObject pointers; the cast gives null for an object of another type,
    // which is passed over.
    const auto* line = qobject_cast<const ProxyServerInfo*>(object);
    if (line != nullptr && line->getIp() == ip) {
      sessionId = line->getSessionId();
      // Several lines may share an IP: the first in the list's present order supplies the session
      // id, so a different sorting can change which one is reported.
      break;
    }
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("session_id"), sessionId.toUtf8());
  httpRequestFormdate(addresses.webDomain + addresses.exceptionRoute, form, QString(), false);
}

// The user's name, the line's IP and authsession are enciphered one by one, while message,
// sessionid and checkip go as plain UTF-8 and the numbers as decimal text. Whoever reads the
// report has to decipher exactly those three fields, so moving a field from one group to the other
// changes the format.
void Controller::uploadErrorLog(const QString& ip, const QString& authsession, int bindport,
                                const QString& message, const QString& sessionid, int returncode,
                                int authdate, int bindtype, const QString& checkip) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("ip"), files.payloadCipher.encrypt(ip).toUtf8());
  addFormData(form, QStringLiteral("authsession"),
              files.payloadCipher.encrypt(authsession).toUtf8());
  addFormData(form, QStringLiteral("bindport"), decimal(bindport));
  addFormData(form, QStringLiteral("message"), message.toUtf8());
  addFormData(form, QStringLiteral("sessionid"), sessionid.toUtf8());
  addFormData(form, QStringLiteral("returncode"), decimal(returncode));
  addFormData(form, QStringLiteral("authdate"), decimal(authdate));
  addFormData(form, QStringLiteral("bindtype"), decimal(bindtype));
  addFormData(form, QStringLiteral("checkip"), checkip.toUtf8());
  httpRequestFormdate(addresses.webDomain + addresses.errorUploadRoute, form, QString(), true);
}
