#pragma once
// The pages' language switch, reached as the context property qmlLanguage. The pages re-read
// their texts through emptyString, which stays the empty text.
#include <QObject>
#include <QString>

class QmlLanguage : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString emptyString READ getEmptyString NOTIFY languageChanged)

 public:
  explicit QmlLanguage(QObject* parent = nullptr) : QObject(parent) {}

  QString getEmptyString() const { return {}; }
  // 1 when the system's default locale speaks Chinese, else 0.
  Q_INVOKABLE int getLocalLanguage() const;
  Q_INVOKABLE void setLanguage(int indexOfLanguage);
  // Until the translated word table ships, every text reads as itself.
  Q_INVOKABLE QString transLanguageByIndex(int indexOfLanguage, const QString& str) const;

 signals:
  void languageChanged();

 private:
  int language_ = 0;
};
