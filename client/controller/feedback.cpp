// Feedback to the service: the categories, the feedback form with its pictures, and the reports
// the client files by itself once per run.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include "SuggestionType.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/accountlogic.h"
#include "controller/logic/listfiles.h"

void Controller::getSuggestionTypeReq() {
  httpRequestFormdate(addresses.webDomain + addresses.suggestionTypeRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
}

// A refused request keeps the categories loaded earlier. An accepted one replaces them all, even
// when the answer holds no entries.
void Controller::dealGetSuggestionType(QJsonObject& answer, const QString&) {
  if (!codeIs(answer, 0)) {
    qDebug() << "dealGetSuggestionType err!";
    emit getSuggestTypeStatus(false, jsonText(answer.value(QStringLiteral("msg"))));
    return;
  }
  releaseAll(feedback.suggestTypeList);
  for (const QJsonValue& value : answer.value(QStringLiteral("ret_data")).toArray()) {
    const QJsonObject element = value.toObject();
    // The object has no parent, so the list is its only owner and releaseAll is what frees it at
    // the next load.
    auto* type = new SuggestionType(nullptr);
    type->setId(jsonInt32(element.value(QStringLiteral("id"))));
    type->setLangTr(jsonText(element.value(QStringLiteral("suggestion_type"))));
    type->setLangEn(jsonText(element.value(QStringLiteral("suggestion_eng"))));
    feedback.suggestTypeList.append(type);
  }
  emit getSuggestTypeStatus(true, QString());
}

// Index 0 gives the English names and 1 the other language's; any other index gives an empty list.
// The names come in the order of the service's answer.
QStringList Controller::getSuggestTypeList(int langIndex) const {
  QStringList names;
  if (langIndex != 0 && langIndex != 1) return names;
  for (QObject* object : feedback.suggestTypeList) {
    const auto* type = qobject_cast<SuggestionType*>(object);
    names << (langIndex == 0 ? type->getLangEn() : type->getLangTr());
  }
  return names;
}

// The reverse of getSuggestTypeList: the index must be the one the name was listed with, or the
// text will not match. The first category with that exact name wins, and 0 stands for an unknown
// name or index.
int Controller::getSuggestTypeId(int langIndex, const QString& text) const {
  if (langIndex != 0 && langIndex != 1) return 0;
  for (QObject* object : feedback.suggestTypeList) {
    const auto* type = qobject_cast<SuggestionType*>(object);
    if ((langIndex == 0 ? type->getLangEn() : type->getLangTr()) == text) return type->getId();
  }
  return 0;
}

void Controller::getSuggestionBoxReq(const QString& email, const QString& sugType,
                                     const QString& sugInfo, const QStringList& files) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"), UserInfo::getInstance()->userName.toUtf8());
  addFormData(form, QStringLiteral("email"), email.toUtf8());
  addFormData(form, QStringLiteral("suggestion_type"), sugType.toUtf8());
  addFormData(form, QStringLiteral("suggestion_info"), sugInfo.toUtf8());
  for (const QString& entry : files) {
    const QUrl address(entry);
    const QString path = address.isLocalFile() ? address.toLocalFile() : entry;
    // A feedback that lacks a picture the user chose is not what the user sent.
    if (!addFormFile(form, QStringLiteral("file"), path)) {
      // The form has not been handed to a request yet, so it is deleted here before leaving.
      delete form;
      emit getSuggestBoxStatus(false, tr("The picture cannot be read: ") + path);
      return;
    }
  }
  // When the request is not accepted, the failure is signalled at once with an empty text.
  if (!httpRequestFormdate(addresses.webDomain + addresses.suggestionBoxRoute, form, QString(),
                           true))
    emit getSuggestBoxStatus(false, QString());
}

// Success is code 1 here, unlike the category request, where it is 0.
void Controller::dealGetSuggestionBox(QJsonObject& answer, const QString&) {
  if (codeIs(answer, 1)) {
    emit getSuggestBoxStatus(true, QString());
    return;
  }
  qDebug() << "dealGetSuggestionBox err!";
  emit getSuggestBoxStatus(false, jsonText(answer.value(QStringLiteral("msg"))));
}

void Controller::autoUploadSuggest(const QString& title, const QString& context) {
  const QString message = title + context;
  // The key is title and context joined without a separator, so "ab" with "c" and "a" with "bc"
  // count as the same report.
  const auto sent = feedback.autoUploadedMsgs.constFind(message);
  if (sent != feedback.autoUploadedMsgs.constEnd()) {
    qDebug() << "not repoert,find upload msg:" << message << sent.value();
    return;
  }
  // The report is marked before it is sent, so one that fails is not tried again in this run. The
  // stored time is only used in the log line above.
  feedback.autoUploadedMsgs.insert(message, nowSecs());
  const QString email = UserInfo::getInstance()->email;
  // The outcome arrives through the same signal as feedback the user sends. Without an account
  // email the configured feedback address is used.
  getSuggestionBoxReq(email.isEmpty() ? addresses.settings.feedbackEmail : email,
                      QStringLiteral("1"), message, {});
}
