/*
 * Saves lists of proxy lines as enciphered JSON files and reads them back. A save copies the lines
 * into plain records, makes their JSON text in pieces on several threads, and passes the pieces in
 * order through one encoder into the file, so that it need not hold the whole text. A read
 * deciphers the file, builds or shares a line for an array element, lets judgeLine decide whether
 * it stays, and marks its port in the caller's port table. Files without a user name are read the
 * same way and then saved under the stored user's name.
 */
#include "controller/logic/listfiles.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "PayloadCipher.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/parallelmap.h"
#include "controller/logic/wholefile.h"

namespace {

// listFileSpec indexes this table with the enum's value, so the rows must stand in ListKind's
// order and a new kind needs its row at the matching place.
const std::array<ListFileSpec, 9> kSpecs{{
    {ListKind::today, "_todayList.json", false, false, "SOCKS5", "readTodayListInfo"},
    {ListKind::todayUnlimit, "_todayUnlimitList.json", true, false, "S5Unlimited",
     "readTodayUnlimitListInfo"},
    {ListKind::todayResid, "_todayResidList.json", true, false, "S5Resid", "readTodayResidListInfo"},
    {ListKind::favourite, "_favouriteList.json", false, false, "SOCKS5", "readFavouriteListInfo"},
    {ListKind::favouriteUnlimit, "_favouriteUnlimitList.json", true, false, "S5Unlimited",
     "readFavouriteUnlimitListInfo"},
    {ListKind::favouriteResid, "_favouriteResidList.json", true, false, "S5Resid",
     "readFavouriteResidListInfo"},
    {ListKind::checkProxy, "_checkProxyList.json", false, true, "", "readCheckProxyListInfo"},
    {ListKind::todayIsp, "_todayISPList.json", false, false, "ISP", "readISPListInfo"},
    {ListKind::todayDc, "_todayDCList.json", false, false, "DC", "readDCListInfo"},
}};

// The keys a reader reads beyond the ones every reader reads.
enum Key : unsigned {
  kOfflineTime = 1u << 0,
  kOnLine = 1u << 1,
  kSessionId = 1u << 2,
  kBindType = 1u << 3,
  kServerRegion = 1u << 4,
  kPlanTypeKey = 1u << 5,
  kRemarks = 1u << 6,
  kProxyStatus = 1u << 7,
  kTargetUrl = 1u << 8,
  kDuration = 1u << 9,
  kExpireTime = 1u << 10,
  kRegion = 1u << 11,
  kIspType = 1u << 12,
};

// lineObject writes all keys whatever the kind, so a key left out here is still in the file, but
// readLineObject does not touch its field. A key added to a kind needs its bit here as well as its
// read there.
unsigned furtherKeys(ListKind kind) {
  switch (kind) {
    case ListKind::today:
      return kOfflineTime | kOnLine | kSessionId | kBindType | kServerRegion;
    case ListKind::todayUnlimit:
    case ListKind::todayResid:
    case ListKind::favouriteUnlimit:
    case ListKind::favouriteResid:
      return kOnLine | kSessionId | kServerRegion | kPlanTypeKey | kBindType;
    case ListKind::favourite:
      return kOnLine | kSessionId | kRemarks | kServerRegion;
    case ListKind::checkProxy:
      return kOfflineTime | kOnLine | kSessionId | kBindType | kProxyStatus | kTargetUrl |
             kServerRegion;
    case ListKind::todayIsp:
      return kDuration | kExpireTime | kRegion | kIspType;
    case ListKind::todayDc:
      return kDuration | kExpireTime | kRegion;
  }
  return 0;
}

bool isFavourite(ListKind kind) {
  return kind == ListKind::favourite || kind == ListKind::favouriteUnlimit ||
         kind == ListKind::favouriteResid;
}

PortInfo* portEntryOf(const QList<QObject*>& table, int port) {
  // Port 0 means that nothing is bound, so it finds no entry even if the table should hold one
  // with that number.
  if (port == 0) return nullptr;
  for (QObject* object : table) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry != nullptr && entry->getPort() == port) return entry;
  }
  return nullptr;
}

// The order a reader leaves its list in, after its loop (the today reader sorts after every
// line instead).
void sortAfterLoop(ListKind kind, LineList& list, bool hadArray) {
  switch (kind) {
    case ListKind::todayUnlimit:
    case ListKind::todayResid:
    case ListKind::favourite:
    case ListKind::favouriteUnlimit:
    case ListKind::favouriteResid:
      // Despite its name, lessById puts the larger id first.
      list.sort(lessById);
      break;
    case ListKind::todayIsp:
    case ListKind::todayDc:
      // Without an array in the file these two kinds leave the list in the order the caller passed
      // it in.
      if (hadArray) list.sort(lessById);
      break;
    case ListKind::today:
    case ListKind::checkProxy:
      break;
  }
}

}  // namespace

const ListFileSpec& listFileSpec(ListKind kind) { return kSpecs.at(std::size_t(kind)); }

QString listFileName(const QString& userName, ListKind kind) {
  // The empty name tells the caller that there is no file for this user; it must be checked before
  // a path is built from it, as adoptLegacyListFile does.
  if (!isSafeUserName(userName)) return {};
  return userName + QLatin1String(listFileSpec(kind).suffix);
}

QJsonObject lineObject(const ProxyServerInfo& line) {
  // appendLineJson writes the same 27 keys and values from a record, so the two must be changed
  // together. The readers look the values up under these names, and a renamed key would make the
  // files already stored lose that field.
  return QJsonObject{
      {QStringLiteral("id"), line.getId()},
      {QStringLiteral("server"), line.getProxyIp()},
      {QStringLiteral("country"), line.getCountry()},
      {QStringLiteral("city"), line.getCity()},
      {QStringLiteral("postal"), line.getZip()},
      {QStringLiteral("isp"), line.getIsp()},
      {QStringLiteral("iso"), line.getIso()},
      {QStringLiteral("sn"), line.getSn()},
      {QStringLiteral("ip"), line.getIp()},
      {QStringLiteral("state"), line.getState()},
      {QStringLiteral("bindPort"), line.getBindPort()},
      {QStringLiteral("bindTime"), line.getBindTime()},
      {QStringLiteral("onLine"), line.getOnLine()},
      {QStringLiteral("sessionId"), line.getSessionId()},
      {QStringLiteral("isFromOtherDevice"), line.getIsFromOtherDevice()},
      {QStringLiteral("server_region"), line.getProxyServerRegion()},
      {QStringLiteral("plan_type_key"), line.getPlanType()},
      // The unsigned period is stored as a signed 32-bit number, as the readers take it back.
      {QStringLiteral("duration"), qint32(line.getDuration())},
      {QStringLiteral("expire_time"), line.getExpireTime()},
      {QStringLiteral("region"), line.getIspRegion()},
      {QStringLiteral("remarks"), line.getRemark()},
      {QStringLiteral("bindType"), line.getBindType()},
      {QStringLiteral("offline_time"), line.getOfflineTime()},
      {QStringLiteral("can_replace"), line.getCanReplace()},
      {QStringLiteral("isp_type"), line.getIspType()},
      {QStringLiteral("proxy_status"), line.getProxyStatus()},
      {QStringLiteral("target_url"), line.getTargetUrl()},
  };
}

// The record carries the values a file needs without referring back to the line, so the text can
// be made on other threads while the line itself is no longer looked at.
LineFileRecord lineFileRecord(const ProxyServerInfo& line) {
  LineFileRecord r;
  r.id = line.getId();
  r.bindPort = line.getBindPort();
  r.proxyStatus = line.getProxyStatus();
  r.duration = line.getDuration();
  r.bindTime = line.getBindTime();
  r.expireTime = line.getExpireTime();
  r.offlineTime = line.getOfflineTime();
  r.onLine = line.getOnLine();
  r.isFromOtherDevice = line.getIsFromOtherDevice();
  r.canReplace = line.getCanReplace();
  r.proxyIp = line.getProxyIp();
  r.country = line.getCountry();
  r.city = line.getCity();
  r.zip = line.getZip();
  r.isp = line.getIsp();
  r.iso = line.getIso();
  r.sn = line.getSn();
  r.ip = line.getIp();
  r.state = line.getState();
  r.sessionId = line.getSessionId();
  r.serverRegion = line.getProxyServerRegion();
  r.planType = line.getPlanType();
  r.ispRegion = line.getIspRegion();
  r.remark = line.getRemark();
  r.bindType = line.getBindType();
  r.ispType = line.getIspType();
  r.targetUrl = line.getTargetUrl();
  return r;
}

// An empty stretch is left out so that the ends rise strictly. An end is the count of records up
// to and including its stretch: stretches of 3 and 2 records give the ends 3 and 5.
void LineFileRecords::appendStretch(QVector<LineFileRecord> stretch) {
  if (stretch.isEmpty()) return;
  size_ += stretch.size();
  stretches_.append(std::move(stretch));
  ends_.append(size_);
}

// i must lie in 0 to size - 1. The first end greater than i names the stretch: with the ends 3 and
// 5, record 3 falls in the second stretch, at place 3 - 3 = 0.
const LineFileRecord& LineFileRecords::at(int i) const {
  const int stretch = int(std::upper_bound(ends_.cbegin(), ends_.cend(), i) - ends_.cbegin());
  return stretches_.at(stretch).at(i - (stretch == 0 ? 0 : ends_.at(stretch - 1)));
}

LineFileRecords lineFileRecords(const QList<QObject*>& lines) {
  const int count = lines.size();
  // Each field's copy reaches into the line's own memory: a long list is copied by a few
  // threads, which the caller waits for, each building the records of its own stretch. They
  // only read lines, and none changes meanwhile.
  const int stretches = count < kParallelFromEntries ? 1 : 4;
  // One slot per stretch, all made before a thread starts: each thread fills its own slot, so no
  // lock is needed and the vector does not move under them.
  std::vector<QVector<LineFileRecord>> built(static_cast<std::size_t>(stretches));
  const auto copy = [&lines, &built, count, stretches](int stretch) {
    // The product is taken in 64 bits so that a long list cannot overflow it. A stretch ends where
    // the next begins, so no line is missed or copied twice: 10 lines cut in 4 would split at 2, 5
    // and 7.
    const int from = int(qint64(count) * stretch / stretches);
    const int to = int(qint64(count) * (stretch + 1) / stretches);
    QVector<LineFileRecord>& into = built[std::size_t(stretch)];
    into.reserve(to - from);
    for (int i = from; i < to; ++i)
      if (const auto* line = qobject_cast<const ProxyServerInfo*>(lines.at(i)))
        into.append(lineFileRecord(*line));  // entries that are not lines have no record
  };
  std::vector<std::thread> helpers;
  // Starts at 1 because the calling thread copies stretch 0 itself.
  for (int stretch = 1; stretch < stretches; ++stretch) {
    try {
      helpers.emplace_back(copy, stretch);
    } catch (const std::system_error&) {
      copy(stretch);  // no thread to be had: copied here
    }
  }
  copy(0);
  // The helpers work on references to this function's locals, so all of them must have ended
  // before built is read and before the function returns.
  for (std::thread& helper : helpers) helper.join();
  LineFileRecords records;
  // Joined in stretch order, which keeps the lines in the order of the list.
  for (QVector<LineFileRecord>& stretch : built) records.appendStretch(std::move(stretch));
  return records;
}

namespace {

// QJsonDocument's compact form written straight from the values: building a QJsonObject of 27
// keys per line and then its text cost many times the text itself. What the plain writer is not
// sure to write as Qt does (texts beyond printable ASCII, whole numbers a double cannot hold
// exactly) is written by Qt.
class CompactWriter {
 public:
  explicit CompactWriter(QByteArray& out) : out_(out) {}

  // Whether Qt wrote a part: its text may then need Qt's round trip through UTF-16.
  bool wroteThroughQt() const { return throughQt_; }

  // The name is written without escaping, so it must be plain ASCII with no quote or backslash.
  // The first key opens the object, and later ones put the comma before themselves.
  void key(const char* name) {
    out_ += first_ ? '{' : ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }
  // An object without a key has not been opened yet, so both braces are written here.
  void end() { out_ += first_ ? "{}" : "}"; }

  void text(const QString& value) {
    const QChar* data = value.constData();
    const int size = value.size();
    // The whole text is looked through before a byte is written, so that handing it to Qt does not
    // leave half a string in the output.
    for (int i = 0; i < size; ++i) {
      const ushort c = data[i].unicode();
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
        byQt(QJsonValue(value));
        return;
      }
    }
    const int at = out_.size();
    // Room for the characters and the two quotes is made at once; the loop below then fills it
    // through a pointer, which holds as out_ is not resized meanwhile.
    out_.resize(at + size + 2);
    char* to = out_.data() + at;
    *to++ = '"';
    for (int i = 0; i < size; ++i) *to++ = char(data[i].unicode());
    *to = '"';
  }
  void number(qint64 value) {
    // Qt writes every number through a double.
    constexpr qint64 exact = qint64(1) << 53;
    if (value > exact || value < -exact) {
      byQt(QJsonValue(value));
      return;
    }
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Negated as an unsigned number, which is defined for all values.
    quint64 rest = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    // The digits are filled in from the end of the buffer: -120 puts down 0, 2, 1 and then the
    // sign. The loop runs at least once, so that 0 gives a digit.
    do {
      *--at = char('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (value < 0) *--at = '-';
    out_.append(at, int(end - at));
  }
  void flag(bool value) { out_ += value ? "true" : "false"; }

 private:
  void byQt(const QJsonValue& value) {
    throughQt_ = true;
    // The value is wrapped in an array because a document's top level is an array or an object.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out_.append(array.constData() + 1, array.size() - 2);  // without "[" and "]"
  }

  QByteArray& out_;
  bool first_ = true;
  bool throughQt_ = false;
};

// The keys in the order QJsonObject keeps them (sorted), each with lineObject's value.
bool appendLineJson(QByteArray& out, const LineFileRecord& r) {
  CompactWriter w(out);
  w.key("bindPort"); w.number(r.bindPort);
  w.key("bindTime"); w.number(r.bindTime);
  w.key("bindType"); w.text(r.bindType);
  w.key("can_replace"); w.flag(r.canReplace);
  w.key("city"); w.text(r.city);
  w.key("country"); w.text(r.country);
  // The same cast as in lineObject: a period of 4294967295 is written as -1, and the reader's cast
  // to unsigned makes it 4294967295 again.
  w.key("duration"); w.number(qint32(r.duration));
  w.key("expire_time"); w.number(r.expireTime);
  w.key("id"); w.number(r.id);
  w.key("ip"); w.text(r.ip);
  w.key("isFromOtherDevice"); w.flag(r.isFromOtherDevice);
  w.key("iso"); w.text(r.iso);
  w.key("isp"); w.text(r.isp);
  w.key("isp_type"); w.text(r.ispType);
  w.key("offline_time"); w.number(r.offlineTime);
  w.key("onLine"); w.flag(r.onLine);
  w.key("plan_type_key"); w.text(r.planType);
  w.key("postal"); w.text(r.zip);
  w.key("proxy_status"); w.number(r.proxyStatus);
  w.key("region"); w.text(r.ispRegion);
  w.key("remarks"); w.text(r.remark);
  w.key("server"); w.text(r.proxyIp);
  w.key("server_region"); w.text(r.serverRegion);
  w.key("sessionId"); w.text(r.sessionId);
  w.key("sn"); w.text(r.sn);
  w.key("state"); w.text(r.state);
  w.key("target_url"); w.text(r.targetUrl);
  w.end();
  return w.wroteThroughQt();
}

}  // namespace

ListFileImage listFileImage(const QList<QObject*>& lines, bool isHistory) {
  return listFileImage(lineFileRecords(lines), isHistory);
}

namespace {

// The array's text in pieces, in order: "[", the kept lines' objects (a "," before each from the
// second on), "]". Nothing holds the whole text: a list of 50,000 lines is tens of megabytes,
// which the cipher would otherwise copy three times. Gives false as soon as piece does.
template <class Piece>
bool walkListJson(const LineFileRecords& lines, bool isHistory, ListFileImage& image,
                  Piece piece) {
  // Which lines are written, decided first so that the texts can be made apart. A set, not a
  // list: a list of 50,000 lines would otherwise compare every IP with every other.
  auto kept = std::make_shared<std::vector<char>>(std::size_t(lines.size()), char(1));
  // Outside a history the first line with an IP is written and later ones with the same IP are
  // left out, though their IPs are noted in the image. A history keeps its repeats.
  if (!isHistory) {
    QSet<QString> written;
    written.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
      // A set that has not grown after the insert already held the IP, which saves a separate
      // lookup.
      const int before = written.size();
      written.insert(lines.at(i).ip);
      if (written.size() != before) continue;
      (*kept)[std::size_t(i)] = 0;
      image.repeatedIps.append(lines.at(i).ip);
    }
  }
  // Every kept line but this one puts the comma before itself, so a run can be made without
  // knowing what the runs before it wrote.
  const auto firstKept = std::find(kept->begin(), kept->end(), char(1)) - kept->begin();
  if (!piece(QByteArray("["))) return false;
  // The texts are made a run of lines at a time on several threads, a stretch of runs at once,
  // so that only a stretch of them is held at once.
  constexpr int kRun = 64;
  // A multiple of kRun, so that only the last run of the list can be short.
  constexpr int kStretch = 8192;
  for (int from = 0; from < lines.size(); from += kStretch) {
    // 10,000 lines make a stretch of 8192 with 128 runs and one of 1808 with 29 runs, the last of
    // them holding 16 lines.
    const int count = std::min(kStretch, lines.size() - from);
    const std::vector<QByteArray> runs = mapInParallel<QByteArray>(
        (count + kRun - 1) / kRun, [lines, kept, from, count, firstKept](int run) {
          QByteArray text;
          text.reserve(kRun * 768);
          const int end = from + std::min(count, (run + 1) * kRun);
          for (int i = from + run * kRun; i < end; ++i) {
            if ((*kept)[std::size_t(i)] == 0) continue;
            if (i != firstKept) text += ',';
            const int at = text.size();
            // The writer enciphered the UTF-16 text of the array: Qt's bytes go the same way.
            // The rest is ASCII, and the round trip changes nothing across an ASCII byte, so a
            // line at a time gives the bytes of the whole.
            if (appendLineJson(text, lines.at(i)))
              text = text.left(at) + QString::fromUtf8(text.mid(at)).toUtf8();
          }
          return text;
        },
        count >= kParallelFromEntries ? 0 : count);
    // Counted on the calling thread, not in the workers, so the image needs no lock. It comes
    // before the pieces are handed on, so after a failed write the count can include lines that
    // were not written.
    for (int i = from; i < from + count; ++i) image.count += (*kept)[std::size_t(i)];
    for (const QByteArray& run : runs)
      if (!piece(run)) return false;
  }
  return piece(QByteArray("]"));
}

// The plain text is enciphered once this much of it has come, a slice of whole blocks per
// thread.
constexpr std::size_t kCipherFromBytes = 4 * 1024 * 1024;
// A whole number of blocks, so that each slice starts where a block starts.
constexpr std::size_t kCipherSliceBytes = orv::cipher::Encoder::kBlockBytes * 28 * 1024;

// Enciphers the whole blocks of plain on several threads, hands their text to write in order
// and leaves in plain what is left over, the encoder standing after the blocks.
bool encipherBlocks(orv::cipher::Encoder& encoder, std::string& plain,
                    const std::function<bool(const std::string&)>& write) {
  // Despite its name this is a count of bytes: the largest multiple of kBlockBytes that plain
  // holds. The bytes after it stay behind for the next call or for the end of the text.
  const std::size_t blocks = plain.size() / orv::cipher::Encoder::kBlockBytes *
                             orv::cipher::Encoder::kBlockBytes;
  if (blocks == 0) return true;
  // From here until it is refilled below, plain has given its text away. The shared pointer keeps
  // the text alive for the workers.
  auto text = std::make_shared<std::string>(std::move(plain));
  // Rounded up, so that a last, shorter slice is counted; its size is cut to what is left in the
  // worker.
  const int slices = int((blocks + kCipherSliceBytes - 1) / kCipherSliceBytes);
  const std::vector<std::string> sliced = mapInParallel<std::string>(
      slices, [text, encoder, blocks](int slice) {
        const std::size_t at = std::size_t(slice) * kCipherSliceBytes;
        const std::size_t size = std::min(kCipherSliceBytes, blocks - at);
        // The worker moves a copy of the encoder to its slice's offset, so slices can be
        // enciphered in any order and still give the text of one pass from the front.
        orv::cipher::Encoder ahead = encoder.ahead(at);
        std::string out;
        out.reserve(size / orv::cipher::Encoder::kBlockBytes * 16);
        ahead.add(std::string_view(*text).substr(at, size), out);
        return out;
      },
      2);
  // Moved on once for all slices: the workers changed their own copies, and the next call must go
  // on after these blocks.
  encoder = encoder.ahead(blocks);
  // The text's buffer serves again unless a late worker still holds it.
  if (text.use_count() == 1) {
    // Takes the buffer back with its capacity and cuts off what has been enciphered, which leaves
    // less than one block.
    plain = std::move(*text);
    plain.erase(0, blocks);
  } else {
    plain.assign(*text, blocks, std::string::npos);
  }
  // Handed over in slice order, as the file is written from front to back. After a refused write
  // the caller must give up, since the encoder already stands past the text that was not written.
  for (const std::string& piece : sliced)
    if (!write(piece)) return false;
  return true;
}

}  // namespace

// Collects in memory the same walk that a save enciphers, so json is the plain text a file of
// these records would hold.
ListFileImage listFileImage(const LineFileRecords& lines, bool isHistory) {
  ListFileImage image;
  walkListJson(lines, isHistory, image, [&image](const QByteArray& piece) {
    image.json += piece;
    return true;
  });
  return image;
}

bool saveListFile(const QList<QObject*>& lines, const QString& path, bool checkUnlimit,
                  bool isHistory, const PayloadCipher& cipher, QString* reason) {
  return saveListRecords(lineFileRecords(lines), path, checkUnlimit, isHistory, cipher, reason);
}

bool saveListRecords(const LineFileRecords& lines, const QString& path, bool checkUnlimit,
                     bool isHistory, const PayloadCipher& cipher, QString* reason) {
  // This check just logs: a line without a plan type is saved all the same.
  if (checkUnlimit) {
    for (int i = 0; i < lines.size(); ++i) {
      const LineFileRecord& line = lines.at(i);
      if (line.planType.isEmpty())
        qWarning() << "ip=" << line.ip << "plan_type_key is empty";
      else
        qDebug() << "ip=" << line.ip << "plan_type_key is set";
    }
  }
  ListFileImage image;
  QString error;
  // The cipher's text is base64, so its bytes are those of its Latin-1 and UTF-8 forms alike.
  const bool written = writeWholeFileInPieces(
      path,
      [&](const FilePieceWriter& write) {
        orv::cipher::Encoder encoder = cipher.encoder();
        const auto writeText = [&write](const std::string& text) {
          return write(text.data(), qint64(text.size()));
        };
        std::string plain;
        // A piece is added before the size is looked at, so the buffer goes past the threshold by
        // up to one run of lines. The extra room is meant to take that run without growing the
        // buffer.
        plain.reserve(kCipherFromBytes + 256 * 1024);
        const bool walked = walkListJson(lines, isHistory, image, [&](const QByteArray& piece) {
          plain.append(piece.constData(), std::size_t(piece.size()));
          // Below the threshold this gives true without enciphering, and the walk goes on
          // gathering text. A false from encipherBlocks ends the walk early.
          return plain.size() < kCipherFromBytes || encipherBlocks(encoder, plain, writeText);
        });
        // What came after the last threshold goes out here; for a short list that is the whole
        // text.
        if (!walked || !encipherBlocks(encoder, plain, writeText)) return false;
        std::string text;
        // Less than one block is left by now, possibly nothing. finish must come after it, as it
        // closes the text, and no plain text may be added later.
        encoder.add(plain, text);
        encoder.finish(text);
        return writeText(text);
      },
      &error);
  for (const QString& ip : image.repeatedIps) qDebug() << "ip=" << ip << "is repeat!";
  if (!written) {
    qDebug() << "num=" << image.count << path << "file save err:" << error;
    // Set on failure only; after a success the caller's text is as it was.
    if (reason != nullptr) *reason = error;
    return false;
  }
  qDebug() << path << "num=" << image.count << "file save succ";
  return true;
}

int jsonInt32(const QJsonValue& value) {
  if (!value.isDouble()) return 0;
  const double number = value.toDouble();
  // A number is taken exactly or not at all: 1.5 and 2147483648 both give 0 and are not rounded or
  // cut. NaN fails the first comparison, as it is unequal to itself.
  if (std::trunc(number) != number || number < -2147483648.0 || number > 2147483647.0) return 0;
  return int(number);
}

qint64 jsonWholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return 0;
  const double number = value.toDouble();
  // The lower bound is allowed and the upper is not: -2^63 fits a qint64, but 2^63 does not, and
  // the conversion of a double that is out of range is undefined.
  if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0 ||
      number >= 9223372036854775808.0)
    return 0;
  return qint64(number);
}

// A number or a bool is not turned into text; it gives a null string, as does a missing key.
QString jsonText(const QJsonValue& value) { return value.isString() ? value.toString() : QString(); }

// Only a JSON true counts: 1 or "true" in the file reads as false.
bool jsonFlag(const QJsonValue& value) { return value.isBool() && value.toBool(); }

std::optional<QJsonArray> listFileArray(const QByteArray& raw, const PayloadCipher& cipher) {
  QString text = QString::fromUtf8(raw);
  // Such a text was never written by this client; it is read as it stands.
  const bool plain = text.contains(QLatin1String("lineInfo"));
  if (!plain) text = cipher.decrypt(text);
  const QJsonDocument document = readJson(text.toUtf8());
  // An empty array is still an array. The caller tells it apart from nullopt, which stands for a
  // text that held no list, through hadArray.
  if (document.isArray()) return document.array();
  if (plain && document.isObject()) {
    // An object wrapped around the array is accepted from a plain text only, not from a deciphered
    // one.
    const QJsonValue inner = document.object().value(QLatin1String("lineInfo"));
    if (inner.isArray()) return inner.toArray();
  }
  return std::nullopt;
}

void readLineObject(ProxyServerInfo& line, const QJsonObject& object, int position, ListKind kind) {
  const auto text = [&object](const char* key) { return jsonText(object.value(QLatin1String(key))); };
  const auto int32 = [&object](const char* key) { return jsonInt32(object.value(QLatin1String(key))); };
  const auto whole = [&object](const char* key) {
    return jsonWholeNumber(object.value(QLatin1String(key)));
  };
  const auto flag = [&object](const char* key) { return jsonFlag(object.value(QLatin1String(key))); };

  // The position stands in for a missing id only; an id that is there but is no whole number reads
  // as 0.
  line.setId(object.contains(QLatin1String("id")) ? int32("id") : position);
  line.setCountry(text("country"));
  line.setCity(text("city"));
  line.setZip(text("postal"));
  line.setIsp(text("isp"));
  line.setIso(text("iso"));
  line.setProxyIp(text("server"));
  line.setSn(text("sn"));
  line.setIp(text("ip"));
  line.setState(text("state"));
  line.setBindPort(int32("bindPort"));
  line.setBindTime(whole("bindTime"));
  line.setIsFromOtherDevice(flag("isFromOtherDevice"));
  // These two are reset whatever the file says: can_replace is written, but not read back.
  line.setIsExpired(false);
  line.setCanReplace(false);

  // A field whose key this kind does not read is left as the line has it, so the line should come
  // in freshly made.
  const unsigned keys = furtherKeys(kind);
  if (keys & kOfflineTime) line.setOfflineTime(whole("offline_time"));
  if (keys & kOnLine) line.setOnLine(flag("onLine"));
  if (keys & kSessionId) line.setSessionId(text("sessionId"));
  if (keys & kBindType) line.setBindType(text("bindType"));
  if (keys & kServerRegion) {
    // Unlike the other texts, a missing region leaves the field untouched and is logged, while a
    // region that is there but is no string clears it.
    if (object.contains(QLatin1String("server_region")))
      line.setProxyServerRegion(text("server_region"));
    else
      qDebug() << line.getIp() << "server_region is null";
  }
  if (keys & kPlanTypeKey) line.setPlanType(text("plan_type_key"));
  if (keys & kRemarks) line.setRemark(text("remarks"));
  if (keys & kProxyStatus) line.setProxyStatus(int32("proxy_status"));
  if (keys & kTargetUrl) line.setTargetUrl(text("target_url"));
  // Written from the unsigned period as a signed number; the cast undoes that.
  if (keys & kDuration) line.setDuration(uint(int32("duration")));
  if (keys & kExpireTime) line.setExpireTime(whole("expire_time"));
  if (keys & kRegion) line.setIspRegion(text("region"));
  if (keys & kIspType) line.setIspType(text("isp_type"));
}

LineVerdict judgeLine(ListKind kind, const ProxyServerInfo& line, qint64 now, bool portInTable,
                      const KeepWindows& windows) {
  // A bind time later than now gives a negative age, which is below any positive limit, so such a
  // line counts as fresh.
  const qint64 age = now - line.getBindTime();
  LineVerdict verdict;
  switch (kind) {
    case ListKind::today:
      // With s5KeepBindSecs at 43200 and oneDaySecs at 86400, an age of 50000 keeps the line but
      // takes its port number away, and an age of 86400 drops it. A younger line whose port is not
      // in the table keeps the number without marking anything.
      verdict.keep = age < windows.oneDaySecs;
      verdict.markPort = verdict.keep && age < windows.s5KeepBindSecs && portInTable;
      verdict.dropPortNumber = verdict.keep && age >= windows.s5KeepBindSecs;
      break;
    case ListKind::todayUnlimit:
      // Here the line stands or falls with its port: one without an entry in the port table is
      // dropped, however fresh it is.
      verdict.keep = verdict.markPort = portInTable && age < windows.unlimitKeepBindSecs;
      break;
    case ListKind::todayResid:
      verdict.keep = verdict.markPort = portInTable && age < windows.oneDaySecs;
      break;
    case ListKind::favourite:
      // A favourite stays whatever its age; the age and the table decide just whether its port is
      // marked as used.
      verdict.keep = true;
      verdict.markPort = portInTable && age < windows.s5KeepBindSecs;
      break;
    case ListKind::favouriteUnlimit:
      verdict.keep = true;
      verdict.markPort = portInTable && age < windows.unlimitKeepBindSecs;
      break;
    case ListKind::favouriteResid:
      verdict.keep = true;
      verdict.markPort = portInTable && age < windows.oneDaySecs;
      break;
    case ListKind::checkProxy:
      verdict.keep = age < windows.checkKeepSecs;
      break;
    case ListKind::todayIsp:
    case ListKind::todayDc:
      // Measured by the line's own two times, not by its age. A line that was never bound has a
      // bind time of 0 and is kept while its expiry is above 0, but it marks no port.
      verdict.keep = line.getBindTime() < line.getExpireTime();
      verdict.markPort = verdict.keep && line.getBindTime() > 0 && portInTable;
      break;
  }
  return verdict;
}

ReadOutcome readListFile(const QString& path, ListKind kind, LineList& list,
                         const ReadContext& context) {
  const ListFileSpec& spec = listFileSpec(kind);
  qDebug() << spec.reader << path;
  ReadOutcome outcome;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug() << QFileInfo(path).fileName() << "not exist";
    return outcome;
  }
  outcome.opened = true;
  // Only this kind starts afresh, and only once its file has opened; for the others, the lines
  // read are added to what the list already holds.
  if (kind == ListKind::checkProxy) list.clear();
  const QByteArray raw = file.readAll();
  file.close();

  const std::optional<QJsonArray> array = listFileArray(raw, context.cipher);
  outcome.hadArray = array.has_value();
  if (array) {
    PingDraw ping(context.now);
    for (int i = 0; i < array->size(); ++i) {
      const QJsonObject object = array->at(i).toObject();
      // Drawn for each element, even one that is shared or dropped later, so that an element's
      // draw depends on its position and not on the fate of those before it.
      const int drawn = ping.next();
      LinePtr line;
      if (isFavourite(kind) && context.shareWith != nullptr) {
        // The favourite of a line bound today is that line, so that a port refers to one object.
        const QString ip = jsonText(object.value(QLatin1String("ip")));
        const LinePtr today = ip.isEmpty() ? LinePtr() : context.shareWith->firstWithIp(ip);
        // A today line already in this list is not put in again: a second entry with the same IP
        // gets a line object of its own.
        if (today && list.indexOf(today.data()) < 0) {
          line = today;
          // A shared line keeps its today values and takes just the remark from the file. The
          // other favourite kinds do not read remarks, so nothing is taken over for them.
          if (kind == ListKind::favourite) line->setRemark(jsonText(object.value(QLatin1String("remarks"))));
        }
      }
      if (!line) {
        line = makeLine();
        line->setPing(drawn);
        readLineObject(*line, object, i, kind);
        // The file holds the type's stored form; the caller's function, when there is one, turns
        // it into the name to show.
        if (kind == ListKind::todayIsp && context.ispTypeName)
          line->setIspType(context.ispTypeName(line->getIspType()));
      }
      PortInfo* entry = portEntryOf(context.portTable, line->getBindPort());
      // Judged after the line is built or shared, since the verdict needs its bind time and
      // expiry. For a shared line these are the today line's values, not those of the favourites
      // file.
      const LineVerdict verdict = judgeLine(kind, *line, context.now, entry != nullptr, context.windows);
      if (!verdict.keep) continue;
      if (verdict.dropPortNumber) line->setBindPort(0);
      if (verdict.markPort) {
        // entry is not null here: judgeLine sets markPort only when portInTable is true. A new
        // kind in judgeLine must keep to that, or this line would go through a null pointer.
        entry->setUsed(true);
        entry->holdLine(line);
        entry->setPlanType(QLatin1String(spec.planKind));
        // The port's last operation is taken to be the bind, so its age goes on from there after a
        // restart.
        entry->setOperateTime(uint(line->getBindTime()));
      }
      list.append(line);
      if (kind == ListKind::today) list.sort(greaterByBindTimeAndPort);
    }
  }
  // Runs without an array too, so lines the list held before are put in order for the kinds that
  // sort regardless.
  sortAfterLoop(kind, list, outcome.hadArray);
  qDebug() << spec.reader << "list size" << list.size();
  return outcome;
}

// The suffix without its leading underscore: _todayList.json gives todayList.json.
QString legacyListFileName(ListKind kind) { return QString::fromLatin1(listFileSpec(kind).suffix + 1); }

LegacyOutcome adoptLegacyListFile(const QString& folder, ListKind kind, const QString& storedUser,
                                  LineList& list, const ReadContext& context) {
  LegacyOutcome outcome;
  const QString legacy = folder + QLatin1Char('/') + legacyListFileName(kind);
  outcome.read = readListFile(legacy, kind, list, context).opened;
  if (!outcome.read) return outcome;
  // Gives the whole list negative ids in place of those from the file: three lines become -3, -2
  // and -1. They are all below 0 and distinct.
  for (int i = 0; i < list.size(); ++i) list.at(i)->setId(i - list.size());
  const QString own = storedUser.isEmpty() ? QString() : listFileName(storedUser, kind);
  // The lines stay in the list in this case as in the ones below; only the file is left where it
  // is, and adopted stays false.
  if (own.isEmpty()) {
    qDebug() << legacy << "kept: no account to take it";
    return outcome;
  }
  const QString target = folder + QLatin1Char('/') + own;
  // A file the user already has is not overwritten with the older list.
  if (QFileInfo::exists(target)) {
    qDebug() << legacy << "kept:" << own << "exists";
    return outcome;
  }
  const ListFileSpec& spec = listFileSpec(kind);
  // The order matters: the old file is removed only after the new one has been written, so a
  // failed save loses nothing. If the removal fails, both files remain and adopted stays false;
  // the next call then stops at the check above.
  if (saveListFile(list.view(), target, spec.checkUnlimit, spec.isHistory, context.cipher) &&
      QFile::remove(legacy)) {
    qDebug() << legacy << "taken over as" << own;
    outcome.adopted = true;
  }
  return outcome;
}
