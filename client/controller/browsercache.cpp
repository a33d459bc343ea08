// Clearing the caches of the browsers the user put on the program list: only the named cache
// folders of the current user, never through a symbolic link, and a browser still running is
// ended by its own processes, never by name.
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "ProcessInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "platform/ProcessIdentity.h"

namespace {

enum class Browser { chrome, firefox, ie, edge };

struct BrowserCache {
  Browser browser;
  QStringList programNames;
  QString cacheFolder;  // below the home folder; "*" stands for each profile named "release"
};

// Internet Explorer has no Linux program and no cache here.
const QList<BrowserCache>& browserCaches() {
  static const QList<BrowserCache> table{
      {Browser::chrome, {"google-chrome", "google-chrome-stable", "chrome"}, ".cache/google-chrome/Default/Cache"},
      {Browser::chrome, {"chromium", "chromium-browser"}, ".cache/chromium/Default/Cache"},
      {Browser::firefox, {"firefox", "firefox-esr"}, ".cache/mozilla/firefox/*/cache2"},
      {Browser::edge, {"microsoft-edge", "microsoft-edge-stable", "msedge"}, ".cache/microsoft-edge/Default/Cache"},
  };
  return table;
}

// Whether the path below home reaches its end through real folders only.
bool noLinkBelow(const QString& home, const QString& relative) {
  QString path = home;
  for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + part;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) return false;
  }
  return true;
}

// The cache folders of one table row that exist, each as a path below home.
QStringList cacheFolders(const QString& home, const QString& pattern) {
  const int star = pattern.indexOf(QLatin1Char('*'));
  if (star < 0) return {pattern};
  const QString parent = pattern.left(star - 1);
  QStringList folders;
  if (!noLinkBelow(home, parent)) return folders;
  const QStringList profiles = QDir(home + QLatin1Char('/') + parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& profile : profiles)
    if (profile.contains(QLatin1String("release")))
      folders << parent + QLatin1Char('/') + profile + pattern.mid(star + 1);
  return folders;
}

}  // namespace

bool Controller::clearBrowserCache(bool chrome, bool firefox, bool ie, bool edge) {
  qDebug() << "clear_browser_cache-->:" << chrome << firefox << ie << edge << programProxy.processNameList;
  const QString home = QDir::homePath();
  for (const BrowserCache& row : browserCaches()) {
    const bool chosen = (row.browser == Browser::chrome && chrome) || (row.browser == Browser::firefox && firefox) ||
                        (row.browser == Browser::ie && ie) || (row.browser == Browser::edge && edge);
    if (!chosen) continue;
    // The browser's program as the user added it: its own processes are the ones to end.
    QStringList programs;
    for (QObject* object : qAsConst(programProxy.processInfoList)) {
      const auto* program = qobject_cast<ProcessInfo*>(object);
      if (row.programNames.contains(program->getName())) programs << program->getPath();
    }
    if (programs.isEmpty()) continue;
    for (const QString& program : qAsConst(programs))
      for (const platform::ProcessIdentity& process : platform::processesOfProgram(program))
        if (!platform::endProcess(process)) qDebug() << "browser process not ended:" << process.pid;
    for (const QString& folder : cacheFolders(home, row.cacheFolder)) {
      if (!noLinkBelow(home, folder)) continue;
      qDebug() << "clearing" << folder;
      removeDirRecursively(home + QLatin1Char('/') + folder);
    }
  }
  return true;
}
