// The two per-user message files, bulletins and system notices, as the controller reads them
// when the engine starts: the input's first byte picks the file, the rest is its content. What
// was read is saved and read again: the file the client writes must give back every message.
#include <QFile>

#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "controller/Controller.h"

namespace {

struct MessageFile {
  const char* suffix;
  QList<QObject*> Messages::*list;
  void (Controller::*read)();
  bool (Controller::*save)(const QList<QObject*>&);
};

const MessageFile kFiles[] = {
    {"_publshInfo.json", &Messages::publishMsgList, &Controller::readPublishInfo,
     &Controller::savePublishInfo},
    {"_systemNotifyInfo.json", &Messages::systemNotifyList, &Controller::readSystemNotifyInfo,
     &Controller::saveSystemNotifyInfo},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Controller& c = orv::fuzz::controller();
  if (size == 0) return 0;
  const MessageFile& file = kFiles[data[0] % 2];
  const QString path = orv::fuzz::cacheFolder() + QStringLiteral("/fuzz") + QLatin1String(file.suffix);
  orv::fuzz::writeInput(path, orv::fuzz::bytes(data + 1, size - 1));

  (c.*file.read)();
  const int read = (c.messages.*file.list).size();
  ORV_FUZZ_CHECK((c.*file.save)(c.messages.*file.list));
  (c.*file.read)();
  ORV_FUZZ_CHECK((c.messages.*file.list).size() == read);

  orv::fuzz::pump();
  QFile::remove(path);
  orv::fuzz::resetLists(c);
  return 0;
}
