#include "qmllanguage/QmlLanguage.h"

#include <QDebug>
#include <QLocale>

int QmlLanguage::getLocalLanguage() const {
  return QLocale().language() == QLocale::Chinese ? 1 : 0;
}

void QmlLanguage::setLanguage(int indexOfLanguage) {
  language_ = indexOfLanguage;
  qDebug() << "language index" << language_;
}

QString QmlLanguage::transLanguageByIndex(int, const QString& str) const { return str; }
