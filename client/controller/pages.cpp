// The pages' small operations: language, addresses, waits, current page and port range.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/requestlogic.h"

QStringList Controller::getLangList() const {
  const QStringList choices{QStringLiteral("English"), QStringLiteral("繁體中文")};
  qDebug() << "lang list:" << choices;
  return choices;
}

void Controller::setSelectLang(const QString& entry) {
  QString chosen = identity.lang;
  if (entry == QLatin1String("English"))
    chosen = QStringLiteral("en");
  else if (entry == QStringLiteral("繁體中文"))
    chosen = QStringLiteral("traditional");
  if (chosen == identity.lang) return;
  qDebug() << "lang change" << identity.lang << chosen;
  identity.lang = chosen;
  emit langChanged();
}

QString Controller::getHelpUrl(const QString& planType) const {
  if (planType == QLatin1String("unlimit"))
    return addresses.webSite + QStringLiteral("help/user_guide/#S5Unlimited");
  return addresses.helpUrl;
}

void Controller::qmlSleep(int seconds) {
  const QDeadlineTimer deadline(qint64(seconds) * 1000);
  while (!deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents,
                                    int(qMin<qint64>(100, deadline.remainingTime())));
}

QString Controller::getPortRange() {
  if (ports.startPort >= ports.minPort && ports.startPort + ports.portNum - 1 <= ports.maxPort)
    ports.portRangeText = QString::number(ports.startPort) + QLatin1Char('-') +
                          QString::number(ports.startPort + ports.portNum - 1);
  return ports.portRangeText;
}

void Controller::startTimer() { timers.timer4LocalEvent->start(60000); }

void Controller::stopTimer() { timers.timer4LocalEvent->stop(); }

void Controller::jumpUrl(const QString& url, bool withLogin) {
  if (url.isEmpty()) return;
  QString address = url;
  UserInfo* user = UserInfo::getInstance();
  if (withLogin && account.isLogin) {
    // A refresh already running further up this call chain (a nested event loop) is not
    // waited for: the page opens with the token as it stands.
    if (requests.tokenMutex.tryLock()) {
      const qint64 age = QDateTime::currentSecsSinceEpoch() - qint64(user->tokenUTC);
      if (user->token.isEmpty() || age > user->tokenLifetime) getUserTokenSync();
      requests.tokenMutex.unlock();
    }
    address = withAutoLogin(address, addresses.autoLoginKey, user->token);
  }
  QDesktopServices::openUrl(QUrl(address));
}
