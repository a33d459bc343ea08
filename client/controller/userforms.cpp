// The two forms the list and static-IP requests start from: the signed-in user's name, and the
// account's id.
#include <QHttpMultiPart>

#include "UserInfo.h"
#include "controller/Controller.h"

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

