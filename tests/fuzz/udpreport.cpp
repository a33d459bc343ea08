// The engine's UDP report of a batch bind: the input is one datagram, sent from the loopback
// address to the controller's report socket and read there as the engine's would be. Each input
// starts from empty lists and a free port table.
#include <QHostAddress>
#include <QUdpSocket>

#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "controller/Controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Controller& c = orv::fuzz::controller();
  static QUdpSocket* engine = [] {
    auto* socket = new QUdpSocket;
    if (!socket->bind(QHostAddress(QHostAddress::LocalHost), 0)) std::abort();
    return socket;
  }();
  QUdpSocket* report = c.engine.engineUdpSocket;
  ORV_FUZZ_CHECK(report->state() == QAbstractSocket::BoundState);
  const QByteArray datagram = orv::fuzz::bytes(data, size);
  ORV_FUZZ_CHECK(engine->writeDatagram(datagram, QHostAddress::LocalHost,
                                       quint16(c.engine.udpReportPort)) == datagram.size());
  // The report is read when the socket signals it, as in the event loop.
  ORV_FUZZ_CHECK(report->waitForReadyRead(5000));
  orv::fuzz::pump();
  ORV_FUZZ_CHECK(!report->hasPendingDatagrams());
  orv::fuzz::resetLists(c);
  return 0;
}
