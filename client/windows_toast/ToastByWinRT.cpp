#include "windows_toast/ToastByWinRT.h"

#include <QDebug>

void ToastByWinRT::sendToast(const QString& title, const QString& text) {
  qDebug() << "toast:" << title << text;
}
