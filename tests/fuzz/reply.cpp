// The reply dispatcher with every answer handler: the input's first byte picks a row of the
// route table (its high bit sends an enciphered route's answer plain, as the engine sends its
// failures), the text up to the first newline is the request's tag and the rest the answer's
// body. The answer arrives as a finished reply through the slot every request's reply reaches,
// at a controller whose today list and favourites hold two lines, one bound to port 50001.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <cstring>
#include <utility>
#include <vector>

#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "controller/Controller.h"
#include "controller/requestlogic.h"
#include "controller/routes.h"

namespace {

// A reply that has finished with this body, as the network access manager hands it over.
class FinishedReply : public QNetworkReply {
 public:
  FinishedReply(const QString& name, const QByteArray& body) : body_(body) {
    setObjectName(name);
    setUrl(QUrl(name.section(QLatin1Char('|'), 0, 0)));
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
  }
  void finish() {
    setFinished(true);
    emit finished();
  }
  void abort() override {}
  qint64 bytesAvailable() const override { return body_.size() - offset_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 count = qMin<qint64>(maxSize, body_.size() - offset_);
    if (count <= 0) return -1;
    std::memcpy(data, body_.constData() + offset_, size_t(count));
    offset_ += count;
    return count;
  }

 private:
  QByteArray body_;
  qint64 offset_ = 0;
};

// The two lines as their list file holds them, bound a minute before the run began.
QByteArray listFile() {
  const qint64 boundAt = QDateTime::currentSecsSinceEpoch() - 60;
  QJsonArray lines;
  for (const auto& [ip, port] : {std::pair{"203.0.113.7", 50001}, std::pair{"203.0.113.8", 0}})
    lines.append(QJsonObject{{"id", port}, {"ip", ip}, {"country", "US"}, {"state", "CA"},
                             {"city", "LA"}, {"sn", "sn"}, {"server", "gw:2000"},
                             {"bindPort", port}, {"bindTime", boundAt}, {"onLine", true},
                             {"sessionId", "sess"}, {"isFromOtherDevice", false},
                             {"expire_time", boundAt + 86400}, {"bindType", "manual"}});
  return QJsonDocument(QJsonObject{{"lineInfo", lines}}).toJson(QJsonDocument::Compact);
}

void primeLists(Controller& c) {
  static const QString name = [&c] {
    const QString file = QStringLiteral("fuzz-lines.json");
    orv::fuzz::writeInput(orv::fuzz::cacheFolder() + QLatin1Char('/') + file, listFile());
    return file;
  }();
  c.readTodayListInfo(name);
  c.readFavouriteListInfo(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Controller& c = orv::fuzz::controller();
  if (size == 0) return 0;
  primeLists(c);
  const std::vector<Route>& table = Controller::routeTable();
  const Route& route = table[(data[0] & 0x7f) % table.size()];
  const bool plain = (data[0] & 0x80) != 0;
  const QByteArray rest = orv::fuzz::bytes(data + 1, size - 1);
  const int newline = rest.indexOf('\n');
  const QString tag = QString::fromUtf8(newline < 0 ? rest : rest.left(newline));
  QByteArray body = newline < 0 ? QByteArray() : rest.mid(newline + 1);
  if (route.facts.enciphered && !plain) body = c.files.payloadCipher.encrypt(body);

  // A path is asked of the API host, as the requests do; a full address stays as it is.
  const QString& text = c.routeText(route);
  const QString url = text.startsWith(QLatin1String("http")) ? text : c.addresses.webDomain + text;
  if (route.facts.counted) ++c.requests.waitSetPortChan;
  auto* reply = new FinishedReply(routeAndTag(url, tag), body);
  QObject::connect(reply, SIGNAL(finished()), &c, SLOT(replyReadyRead()));
  reply->finish();
  orv::fuzz::pump();
  // Each counted request, this answer's and those its handler sent, lowers the count once,
  // whatever its answer or failure.
  if (orv::fuzz::settleRequests(c)) ORV_FUZZ_CHECK(c.requests.waitSetPortChan == 0);
  c.requests.waitSetPortChan = 0;
  orv::fuzz::resetLists(c);
  return 0;
}
