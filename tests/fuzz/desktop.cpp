// Desktop entries as the program list reads one the user adds: the input is the ".desktop"
// file; its Exec line gives the program, looked up as the list looks it up.
#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "controller/Controller.h"
#include "controller/logic/desktopentry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::fuzz::controller();
  static const QString path = orv::fuzz::cacheFolder() + QStringLiteral("/entry.desktop");
  orv::fuzz::writeInput(path, orv::fuzz::bytes(data, size));
  const DesktopEntry entry = readDesktopEntry(path);
  const QString program = execProgram(entry.exec);
  // The program is the Exec line's first word at most.
  ORV_FUZZ_CHECK(program.size() <= entry.exec.size());
  const QString resolved = resolveProgram(program);
  ORV_FUZZ_CHECK(resolved.isEmpty() || resolved.startsWith(QLatin1Char('/')));
  return 0;
}
