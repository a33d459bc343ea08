#include "qmllanguage/QmlLanguage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>
#include <utility>

QmlLanguage::QmlLanguage(QCoreApplication* app, QQmlEngine* engine, QObject* parent)
    : QObject(parent), app_(app), engine_(engine) {}

int QmlLanguage::getLocalLanguage() const {
  return QLocale().language() == QLocale::Chinese ? 1 : 0;
}

void QmlLanguage::setLanguage(int indexOfLanguage) {
  index_ = indexOfLanguage == 1 ? 1 : 0;
  if (deferring_) {
    deferredIndex_ = indexOfLanguage;
    return;
  }
  shown_ = index_;
  QTranslator translator;
  if (indexOfLanguage == 1 && !translator.load(QStringLiteral(":/language/zh_TR.qm")))
    qDebug() << "cannot load the Traditional Chinese translation";
  qDebug() << "lang is " << translator.language();
  const bool installed = app_ != nullptr && app_->installTranslator(&translator);
  if (!installed) qDebug() << "installTranslator fail!";
  if (engine_ != nullptr) engine_->retranslate();
  if (installed) app_->removeTranslator(&translator);
}

void QmlLanguage::deferSwitches() { deferring_ = true; }

void QmlLanguage::finishDeferredSwitches() {
  deferring_ = false;
  const int index = std::exchange(deferredIndex_, -1);
  if (index < 0 || (index != 1 && shown_ == 0)) return;
  setLanguage(index);
}

QString QmlLanguage::transLanguageByIndex(int indexOfLanguage, const QString& str) const {
  if (indexOfLanguage != 1) return str;
  static const QHash<QString, QString> words{
      {QStringLiteral("Total"), QStringLiteral("總價")}, {QStringLiteral("SELECT"), QStringLiteral("選定")},
      {QStringLiteral("Day"), QStringLiteral("日")},     {QStringLiteral("Days"), QStringLiteral("日")},
      {QStringLiteral("Per"), QStringLiteral("每")},     {QStringLiteral("REGION"), QStringLiteral("地區")},
      {QStringLiteral("NUMBER"), QStringLiteral("個數")}};
  return words.value(str, str);
}

QString QmlLanguage::translateValue(const QString& context, const QString& value) const {
  if (index_ != 1) return value;
  if (!chinese_) {
    chinese_ = std::make_unique<QTranslator>();
    if (!chinese_->load(QStringLiteral(":/language/zh_TR.qm")))
      qDebug() << "cannot load the Traditional Chinese translation";
  }
  const QString translated = chinese_->translate(context.toUtf8().constData(), value.toUtf8().constData());
  return translated.isEmpty() ? value : translated;
}
