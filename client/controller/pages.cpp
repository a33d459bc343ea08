// The pages' small operations: language, addresses, waits, current page and port range.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/accountlogic.h"
#include "controller/requestlogic.h"
#include "platform/Browser.h"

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
  if (seconds <= 0) return;
  const QDeadlineTimer deadline(qint64(seconds) * 1000);
  // The thread sleeps until an event comes; the timer wakes it at least every 100 ms, so the
  // deadline is checked in slices no longer than that.
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  while (!deadline.hasExpired()) {
    wake.start(int(qBound<qint64>(1, deadline.remainingTime(), 100)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

QString Controller::getPortRange() {
  if (ports.startPort >= ports.minPort && ports.startPort + ports.portNum - 1 <= ports.maxPort)
    ports.portRangeText = QString::number(ports.startPort) + QLatin1Char('-') +
                          QString::number(ports.startPort + ports.portNum - 1);
  return ports.portRangeText;
}

void Controller::startTimer() { timers.timer4LocalEvent->start(60000); }

void Controller::stopTimer() { timers.timer4LocalEvent->stop(); }

QStringList Controller::browserHttpHosts() const {
  QStringList hosts;
  for (const QString& base : {addresses.webSite, addresses.webDomain, addresses.webDomain4Line,
                              addresses.shopDomain}) {
    const QString host = QUrl(base).host().toLower();
    if (!host.isEmpty() && !hosts.contains(host)) hosts << host;
  }
  return hosts;
}

void Controller::jumpUrl(const QString& url, bool isLoginPage) {
  if (url.isEmpty()) return;
  QString address = url;
  UserInfo* user = UserInfo::getInstance();
  if (isLoginPage && account.isLogin) {
    // The renewal is asynchronous: this opening uses the token held now. A decision already
    // being taken further up this call chain (a nested event loop) is not waited for.
    if (requests.tokenMutex.tryLock()) {
      if (tokenNeedsRenewal()) getUserToken();
      requests.tokenMutex.unlock();
    }
    // The token signs the user in on the website, so it goes to no other host.
    if (!user->token.isEmpty() &&
        platform::mayCarryToken(QUrl(url, QUrl::TolerantMode), QUrl(addresses.webSite).host()))
      address = withAutoLogin(address, addresses.autoLoginKey, user->token);
  }
  // The address the page asked for, never the one with the token, is what the user is shown.
  platform::openInBrowser(QUrl(address), browserHttpHosts(), this,
                          [this, url] { emit browserOpenFailed(url); });
}

bool Controller::removeDirRecursively(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (info.isSymLink()) return QFile::remove(path);
  if (!info.exists()) return true;
  QDir dir(path);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    if (entry.isDir() && !entry.isSymLink())
      removeDirRecursively(entry.absoluteFilePath());
    else
      QFile::remove(entry.absoluteFilePath());
  }
  return QDir().rmdir(dir.absolutePath());
}
