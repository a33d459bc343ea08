// The account's list files as an engine start reads them, and the files of the former layout.
#include <QDebug>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"
#include "controller/state/LineList.h"

void Controller::takeOverLegacyListFiles() {
  const QString storedUser = UserInfo::getInstance()->userName;
  const ReadContext context{files.payloadCipher, nowSecs(), ports.portInfoList, KeepWindows{}};
  struct Former {
    ListKind kind;
    QList<QObject*>* list;
  };
  for (const Former& former : {Former{ListKind::today, &lists.proxyTodayServerInfoList},
                               Former{ListKind::favourite, &lists.proxyFavouriteInfoList}}) {
    LineList read;
    // The former file goes only once its lines are in the account's own file.
    const LegacyOutcome outcome =
        adoptLegacyListFile(files.cacheFilePath, former.kind, storedUser, read, context);
    if (!outcome.read) continue;
    qDebug() << "todaylist size:" << read.size();
    // The controller's lists own plain objects: each read line is copied through its file form.
    for (int i = 0; i < read.size(); ++i) {
      auto* line = new ProxyServerInfo();
      readLineObject(*line, lineObject(*read.at(i)), i, former.kind);
      line->setId(read.at(i)->getId());
      qDebug() << "Ip==" << line->getIp();
      former.list->append(line);
    }
  }
}

void Controller::loadUserListFiles() {
  // Until the account's list files are read here, a start begins with empty lists.
  emptyEngineLists();
  for (QObject* object : qAsConst(ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getLineInfo() == nullptr) continue;
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    entry->setOperateTime(0);
  }
  for (QObject* object : qAsConst(ports.portInfoList2))
    qobject_cast<PortInfo*>(object)->setLineInfo(nullptr);
}
