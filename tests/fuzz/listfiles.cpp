// The per-user list files as the controller reads them when the engine starts: the input's
// first byte picks the list (nine readers, then the take-over of a file of the former layout for
// the today list and the favourites), the rest is the file's content. Each input starts from
// empty lists, a free port table and no files.
#include <QFile>

#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "PortInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"

namespace {

struct Reader {
  ListKind kind;
  bool (Controller::*read)(const QString&);
};

const Reader kReaders[] = {
    {ListKind::today, &Controller::readTodayListInfo},
    {ListKind::todayUnlimit, &Controller::readTodayUnlimitListInfo},
    {ListKind::todayResid, &Controller::readTodayResidListInfo},
    {ListKind::favourite, &Controller::readFavouriteListInfo},
    {ListKind::favouriteUnlimit, &Controller::readFavouriteUnlimitListInfo},
    {ListKind::favouriteResid, &Controller::readFavouriteResidListInfo},
    {ListKind::checkProxy, &Controller::readCheckProxyListInfo},
    {ListKind::todayIsp, &Controller::readISPListInfo},
    {ListKind::todayDc, &Controller::readDCListInfo},
};
constexpr ListKind kLegacy[] = {ListKind::today, ListKind::favourite};
constexpr std::size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

void removeListFiles(const QString& folder) {
  for (const Reader& reader : kReaders)
    QFile::remove(folder + QLatin1Char('/') + listFileName(QStringLiteral("fuzz"), reader.kind));
  for (ListKind kind : kLegacy) QFile::remove(folder + QLatin1Char('/') + legacyListFileName(kind));
}

// Every port the table marks as used holds a line, and a line a list still owns.
void checkPortTable(Controller& c) {
  for (QObject* object : qAsConst(c.ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    ORV_FUZZ_CHECK(entry != nullptr);
    QObject* line = entry->getLineInfo();
    if (line == nullptr) continue;
    bool owned = false;
    for (const LineList* list :
         {&c.lists.proxyTodayServerInfoList, &c.lists.proxyTodayUnlimtSerList,
          &c.lists.proxyTodayResidSerList, &c.lists.proxyFavouriteInfoList,
          &c.lists.proxyFavouriteUnlimitInfoList, &c.lists.proxyFavouriteResidInfoList,
          &c.lists.proxyCheckIpInfoList, &c.staticIps.proxyTodayISPList, &c.staticIps.proxyTodayDCList})
      owned = owned || list->indexOf(line) >= 0;
    ORV_FUZZ_CHECK(owned);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Controller& c = orv::fuzz::controller();
  if (size == 0) return 0;
  const QString folder = orv::fuzz::cacheFolder();
  const QByteArray content = orv::fuzz::bytes(data + 1, size - 1);
  const std::size_t choice = data[0] % (kReaderCount + std::size(kLegacy));
  if (choice < kReaderCount) {
    const Reader& reader = kReaders[choice];
    const QString name = listFileName(UserInfo::getInstance()->userName, reader.kind);
    orv::fuzz::writeInput(folder + QLatin1Char('/') + name, content);
    (c.*reader.read)(name);
  } else {
    const ListKind kind = kLegacy[choice - kReaderCount];
    orv::fuzz::writeInput(folder + QLatin1Char('/') + legacyListFileName(kind), content);
    c.takeOverLegacyListFiles();
  }
  orv::fuzz::pump();
  checkPortTable(c);
  removeListFiles(folder);
  orv::fuzz::resetLists(c);
  return 0;
}
