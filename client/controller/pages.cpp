// The pages' small operations: language, addresses, waits, current page and port range.
#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QTimer>

#include "controller/Controller.h"

QStringList Controller::getLangList() const {
  return {QStringLiteral("English"), QStringLiteral("繁體中文")};
}

void Controller::setSelectLang(const QString& entry) {
  QString chosen = lang;
  if (entry == QLatin1String("English"))
    chosen = QStringLiteral("en");
  else if (entry == QStringLiteral("繁體中文"))
    chosen = QStringLiteral("traditional");
  if (chosen == lang) return;
  qDebug() << "lang change" << lang << chosen;
  lang = chosen;
  emit langChanged();
}

QString Controller::getHelpUrl(const QString& planType) const {
  if (planType == QLatin1String("unlimit")) return webSite + QStringLiteral("help/user_guide/#S5Unlimited");
  return helpUrl;
}

void Controller::qmlSleep(int seconds) {
  const QDeadlineTimer deadline(qint64(seconds) * 1000);
  while (!deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents,
                                    int(qMin<qint64>(100, deadline.remainingTime())));
}

QString Controller::getPortRange() {
  if (startPort >= minPort && startPort + portNum - 1 <= maxPort)
    portRangeText = QString::number(startPort) + QLatin1Char('-') +
                    QString::number(startPort + portNum - 1);
  return portRangeText;
}

void Controller::startTimer() { timer4LocalEvent->start(60000); }

void Controller::stopTimer() { timer4LocalEvent->stop(); }
