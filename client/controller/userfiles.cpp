// The per-user list files: the writer and the savers, the readers, the loading at engine start
// and the take-over of the files of the former layout.
#include <QDebug>
#include <QFileInfo>

#include "PortInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/wholefile.h"

LineList& Controller::lineListOf(ListKind kind) {
  switch (kind) {
    case ListKind::today: return lists.proxyTodayServerInfoList;
    case ListKind::todayUnlimit: return lists.proxyTodayUnlimtSerList;
    case ListKind::todayResid: return lists.proxyTodayResidSerList;
    case ListKind::favourite: return lists.proxyFavouriteInfoList;
    case ListKind::favouriteUnlimit: return lists.proxyFavouriteUnlimitInfoList;
    case ListKind::favouriteResid: return lists.proxyFavouriteResidInfoList;
    case ListKind::checkProxy: return lists.proxyCheckIpInfoList;
    case ListKind::todayIsp: return staticIps.proxyTodayISPList;
    case ListKind::todayDc: return staticIps.proxyTodayDCList;
  }
  return lists.proxyTodayServerInfoList;
}

namespace {

// How long a reader or a direct write waits for the list files still being written: the normal
// case is at once; a file system that hangs must not freeze the pages for good.
constexpr int kSettleMs = 3000;

bool settled(const ListFileWriter& writer) {
  if (writer.waitIdle(kSettleMs)) return true;
  qDebug() << "list files still being written after" << kSettleMs << "ms";
  return false;
}

// The signed-in user's file of the list in the folder, or empty (and logged) when the user's
// name is unfit for a file name.
QString userListFilePath(const QString& folder, ListKind kind) {
  const QString name = listFileName(UserInfo::getInstance()->userName, kind);
  if (name.isEmpty()) {
    qDebug() << "user name unfit for a file name," << listFileSpec(kind).suffix << "not saved";
    return {};
  }
  return folder + QLatin1Char('/') + name;
}

}  // namespace

bool Controller::saveJsonFile(QList<QObject*> fname, QString savefname, bool checkUnlimit,
                              bool isHistory) {
  // Written here and now, for the caller takes the outcome; after the files asked for before.
  if (!settled(*files.listWriter)) return false;
  return saveListFile(fname, savefname, checkUnlimit, isHistory, files.payloadCipher);
}

bool Controller::saveListOf(ListKind kind) {
  const QString path = userListFilePath(files.cacheFilePath, kind);
  if (path.isEmpty()) return false;
  // Written here and now, for the caller takes the outcome; after the files queued before.
  if (!settled(*files.listWriter)) return false;
  const ListFileSpec& spec = listFileSpec(kind);
  QString error;
  if (saveListFile(lineListOf(kind).view(), path, spec.checkUnlimit, spec.isHistory,
                   files.payloadCipher, &error))
    return true;
  reportSaveFailure(path, error);
  return false;
}

void Controller::queueListFile(ListKind kind) {
  const QString path = userListFilePath(files.cacheFilePath, kind);
  if (path.isEmpty()) return;
  // The lines as they are now; the writer logs the outcome, and a failure reaches the pages from
  // the GUI thread. The controller outlives its writer, whose end waits for the queue.
  if (!files.listWriterReports) {
    files.listWriter->onFailure([this](const QString& path, const QString& reason) {
      QMetaObject::invokeMethod(
          this, [this, path, reason] { reportSaveFailure(path, reason); }, Qt::QueuedConnection);
    });
    files.listWriterReports = true;
  }
  const ListFileSpec& spec = listFileSpec(kind);
  files.listWriter->write({lineFileRecords(lineListOf(kind).view()), path, spec.checkUnlimit,
                           spec.isHistory, files.payloadCipher});
}

void Controller::reportSaveFailure(const QString& path, const QString& reason) {
  emit saveFileFailed(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
}

bool Controller::saveTodayList() { return saveListOf(ListKind::today); }
bool Controller::saveTodayUnlimitList() { return saveListOf(ListKind::todayUnlimit); }
bool Controller::saveTodayResidList() { return saveListOf(ListKind::todayResid); }
bool Controller::saveFavouriteList() { return saveListOf(ListKind::favourite); }
bool Controller::saveFavouriteUnlimitList() { return saveListOf(ListKind::favouriteUnlimit); }
bool Controller::saveFavouriteResidList() { return saveListOf(ListKind::favouriteResid); }
bool Controller::saveCheckProxyList() { return saveListOf(ListKind::checkProxy); }
bool Controller::saveTodayISPList() { return saveListOf(ListKind::todayIsp); }
bool Controller::saveTodayDCList() { return saveListOf(ListKind::todayDc); }

bool Controller::readListOf(ListKind kind, const QString& fileName) {
  settled(*files.listWriter);
  // The name stays inside the folder.
  if (!isSafeUserName(fileName) || fileName.isEmpty()) {
    qDebug() << listFileSpec(kind).reader << "file name refused:" << fileName;
    return false;
  }
  ReadContext context{files.payloadCipher, nowSecs(), ports.portInfoList, {}};
  // A static IP's stored type key is shown by its name in the chosen language.
  context.ispTypeName = [this](const QString& key) { return ispTypeName(key); };
  // A favourite of a line bound today is that line.
  if (kind == ListKind::favourite) context.shareWith = &lists.proxyTodayServerInfoList;
  if (kind == ListKind::favouriteUnlimit) context.shareWith = &lists.proxyTodayUnlimtSerList;
  if (kind == ListKind::favouriteResid) context.shareWith = &lists.proxyTodayResidSerList;
  LineList& list = lineListOf(kind);
  const ReadOutcome outcome =
      readListFile(files.cacheFilePath + QLatin1Char('/') + fileName, kind, list, context);
  if (kind == ListKind::todayIsp && outcome.hadArray) staticIps.ispIpNums = list.size();
  return outcome.opened;
}

bool Controller::readTodayListInfo(const QString& fileName) {
  return readListOf(ListKind::today, fileName);
}
bool Controller::readTodayUnlimitListInfo(const QString& fileName) {
  return readListOf(ListKind::todayUnlimit, fileName);
}
bool Controller::readTodayResidListInfo(const QString& fileName) {
  return readListOf(ListKind::todayResid, fileName);
}
bool Controller::readFavouriteListInfo(const QString& fileName) {
  return readListOf(ListKind::favourite, fileName);
}
bool Controller::readFavouriteUnlimitListInfo(const QString& fileName) {
  return readListOf(ListKind::favouriteUnlimit, fileName);
}
bool Controller::readFavouriteResidListInfo(const QString& fileName) {
  return readListOf(ListKind::favouriteResid, fileName);
}
bool Controller::readCheckProxyListInfo(const QString& fileName) {
  return readListOf(ListKind::checkProxy, fileName);
}
bool Controller::readISPListInfo(const QString& fileName) {
  return readListOf(ListKind::todayIsp, fileName);
}
bool Controller::readDCListInfo(const QString& fileName) {
  return readListOf(ListKind::todayDc, fileName);
}

void Controller::loadUserListFiles() {
  emptyEngineLists();
  for (QObject* message : qAsConst(messages.publishMsgList)) message->deleteLater();
  messages.publishMsgList.clear();
  // A port still marked for a line of the emptied lists is freed; the files mark it again.
  for (QObject* object : qAsConst(ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getLineInfo() == nullptr) continue;
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    entry->setOperateTime(0);
  }
  const QString user = UserInfo::getInstance()->userName;
  if (!isSafeUserName(user)) {
    qDebug() << "user name unfit for a file name, no list file read";
    return;
  }
  // The residential files are not read: those lists are fetched again.
  for (ListKind kind : {ListKind::today, ListKind::checkProxy, ListKind::todayUnlimit,
                        ListKind::favourite, ListKind::favouriteUnlimit, ListKind::todayIsp,
                        ListKind::todayDc})
    readListOf(kind, listFileName(user, kind));
  readPublishInfo();
  readSystemNotifyInfo();
}

void Controller::takeOverLegacyListFiles() {
  settled(*files.listWriter);
  const QString storedUser = UserInfo::getInstance()->userName;
  for (ListKind kind : {ListKind::today, ListKind::favourite}) {
    const ReadContext context{files.payloadCipher, nowSecs(), ports.portInfoList, {}};
    adoptLegacyListFile(files.cacheFilePath, kind, storedUser, lineListOf(kind), context);
  }
}
