#pragma once
// System notifications for the pages. The desktop's notification service is not wired yet, so
// a notice goes to the client's log.
#include <QObject>
#include <QString>

class ToastByWinRT : public QObject {
  Q_OBJECT

 public:
  explicit ToastByWinRT(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE void sendToast(const QString& title, const QString& text);
};
