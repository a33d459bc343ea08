/*
 * Decides which addresses may go to the desktop's browser and hands them over through xdg-open.
 * openInBrowser checks the page first; with an owner it then starts a watched process that can
 * report a late failure, without one it starts a detached process and learns only whether that
 * began. openWithDesktop makes no check of its target beyond emptiness, so its callers do theirs
 * beforehand.
 */
#include "platform/Browser.h"

#include <QDebug>
#include <QProcess>
#include <QPointer>
#include <QStringList>

namespace platform {

// https passes for each host, http only for the listed ones. An address with user info is refused
// under both schemes.
bool mayOpenInBrowser(const QUrl& page, const QStringList& httpHosts) {
  if (!page.isValid() || page.host().isEmpty() || !page.userInfo().isEmpty()) return false;
  const QString scheme = page.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = page.host();
  // An entry without a port admits the host on each port; "host:8080" admits only that one. A page
  // that names no port has port() -1 and matches a bare entry only, not "host:80".
  return httpHosts.contains(host, Qt::CaseInsensitive) ||
         (page.port() >= 0 &&
          httpHosts.contains(host + QLatin1Char(':') + QString::number(page.port()), Qt::CaseInsensitive));
}

// Stricter than mayOpenInBrowser: https alone, and the host must equal the website's apart from
// case, so a subdomain does not count. An empty websiteHost admits no page.
bool mayCarryToken(const QUrl& page, const QString& websiteHost) {
  return page.isValid() && page.scheme().toLower() == QLatin1String("https") && !websiteHost.isEmpty() &&
         page.host().toLower() == websiteHost.toLower() && page.userInfo().isEmpty();
}

namespace {

// xdg-open ends at once when it hands the page over, and with a failure when nothing takes it; a
// browser that it starts in its place ends it later, so the watch never waits for it.
bool openWatched(const QString& target, QObject* owner, std::function<void()> failed) {
  auto* opener = new QProcess(owner);
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments(QStringList{target});
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  // The owner may be going away when a still running opener is ended with it: nothing is told then.
  QPointer<QObject> alive(owner);
  auto report = [alive, failed] {
    if (alive && failed) failed();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, report](QProcess::ProcessError error) {
    // A process that fails to start emits no finished(), so it is reported and released here. A
    // crash does reach finished(), and handling it here too would report it twice.
    if (error != QProcess::FailedToStart) return;
    qDebug() << "xdg-open could not be started";
    report();
    opener->deleteLater();
  });
  QObject::connect(opener, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), opener,
                   [opener, report](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) {
                       qDebug() << "xdg-open failed:" << code;
                       report();
                     }
                     opener->deleteLater();
                   });
  // Started after both connections are made, so an early failure is not missed. The true returned
  // means only that the attempt was made; the outcome comes through failed.
  opener->start();
  return true;
}

}  // namespace

bool openInBrowser(const QUrl& page, const QStringList& httpHosts, QObject* owner, std::function<void()> failed) {
  // For the log only: query, user info and fragment are cut, since a token may travel in them.
  const QString shown = page.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
  if (!mayOpenInBrowser(page, httpHosts)) {
    qDebug() << "not opened in the browser:" << shown;
    return false;
  }
  qDebug() << "open in the browser:" << shown;
  // A refusal above returns false without calling failed. Without an owner failed is not used at
  // all.
  if (owner != nullptr) return openWatched(page.toString(QUrl::FullyEncoded), owner, std::move(failed));
  return openWithDesktop(page.toString(QUrl::FullyEncoded));
}

// The target, a file path or an address, is passed as one argument without a shell, so blanks in
// it need no quoting. The detached process outlives this client, and true says only that xdg-open
// started.
bool openWithDesktop(const QString& target) {
  if (target.isEmpty()) return false;
  QProcess opener;
  opener.setProgram(QStringLiteral("xdg-open"));
  opener.setArguments(QStringList{target});
  opener.setStandardInputFile(QProcess::nullDevice());
  opener.setStandardOutputFile(QProcess::nullDevice());
  opener.setStandardErrorFile(QProcess::nullDevice());
  return opener.startDetached();
}

}  // namespace platform
