#include "platform/Browser.h"

#include <QDebug>
#include <QProcess>
#include <QStringList>

namespace platform {

bool mayOpenInBrowser(const QUrl& page, const QStringList& httpHosts) {
  if (!page.isValid() || page.host().isEmpty() || !page.userInfo().isEmpty()) return false;
  const QString scheme = page.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = page.host();
  return httpHosts.contains(host, Qt::CaseInsensitive) ||
         (page.port() >= 0 &&
          httpHosts.contains(host + QLatin1Char(':') + QString::number(page.port()), Qt::CaseInsensitive));
}

bool mayCarryToken(const QUrl& page, const QString& websiteHost) {
  return page.isValid() && page.scheme().toLower() == QLatin1String("https") && !websiteHost.isEmpty() &&
         page.host().toLower() == websiteHost.toLower() && page.userInfo().isEmpty();
}

bool openInBrowser(const QUrl& page, const QStringList& httpHosts) {
  const QString shown = page.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
  if (!mayOpenInBrowser(page, httpHosts)) {
    qDebug() << "not opened in the browser:" << shown;
    return false;
  }
  qDebug() << "open in the browser:" << shown;
  return openWithDesktop(page.toString(QUrl::FullyEncoded));
}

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
