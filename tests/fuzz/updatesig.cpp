// The update's signature file beside the downloaded package, as the controller checks it before
// it hands the package on. The package is fixed; the input is the signature file. A file the
// fuzzer makes never verifies unless it is a seed's, signed for this package under the key of
// the fuzz settings.
#include <QFile>

#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "controller/Controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Controller& c = orv::fuzz::controller();
  static const bool packageWritten = [&c] {
    orv::fuzz::writeInput(c.updateFilePath(), QByteArrayLiteral("orv fuzz package\n"));
    return true;
  }();
  (void)packageWritten;
  orv::fuzz::writeInput(c.updateFilePath() + QStringLiteral(".sig"), orv::fuzz::bytes(data, size));
  c.updateFileVerifies();
  orv::fuzz::pump();
  return 0;
}
