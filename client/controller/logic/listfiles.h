#pragma once
// The per-user list files: the JSON form of a line, the nine files with their names, the writer
// that all savers share and the readers' rules (which keys, which lines are kept, which ports
// they mark). None of it needs the controller: the list, the port table, the cipher and the
// clock are handed in.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>
#include <random>

#include "controller/state/LineList.h"

class PayloadCipher;
class ProxyServerInfo;

enum class ListKind {
  today,
  todayUnlimit,
  todayResid,
  favourite,
  favouriteUnlimit,
  favouriteResid,
  checkProxy,
  todayIsp,
  todayDc,
};

struct ListFileSpec {
  ListKind kind;
  const char* suffix;    // the file name after the user name
  bool checkUnlimit;     // the writer logs whether each line carries its plan key
  bool isHistory;        // repeated IPs are kept
  const char* planKind;  // the plan kind a port marked by this list's reader records
  const char* reader;    // the reader's name, for its log lines
};

const ListFileSpec& listFileSpec(ListKind kind);

// The user name followed by the list's suffix; empty when the name may not enter a file name.
QString listFileName(const QString& userName, ListKind kind);

// ---- writing ----

// One line as its list file holds it: all 27 keys, whatever the list.
QJsonObject lineObject(const ProxyServerInfo& line);

// The values of one line a list file holds, copied out of the line, so that the file can be
// written away from the thread that owns the line while the list goes on changing.
struct LineFileRecord {
  int id = 0;
  int bindPort = 0;
  int proxyStatus = 0;
  uint duration = 0;
  qint64 bindTime = 0;
  qint64 expireTime = 0;
  qint64 offlineTime = 0;
  bool onLine = false;
  bool isFromOtherDevice = false;
  bool canReplace = false;
  QString proxyIp, country, city, zip, isp, iso, sn, ip, state, sessionId, serverRegion, planType,
      ispRegion, remark, bindType, ispType, targetUrl;
};
LineFileRecord lineFileRecord(const ProxyServerInfo& line);

// The records of a list in list order, kept in the stretches the threads that copied them built:
// a thread that made every record of a long list first would hold its caller as long as the copy.
class LineFileRecords {
 public:
  LineFileRecords() = default;
  LineFileRecords(QVector<LineFileRecord> records) { appendStretch(std::move(records)); }
  // The stretch's records follow those held.
  void appendStretch(QVector<LineFileRecord> stretch);
  int size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  const LineFileRecord& at(int i) const;

 private:
  QVector<QVector<LineFileRecord>> stretches_;
  QVector<int> ends_;  // the position after each stretch's last record
  int size_ = 0;
};

// The records of the entries that are lines, in list order.
LineFileRecords lineFileRecords(const QList<QObject*>& lines);

struct ListFileImage {
  QByteArray json;          // compact JSON array
  int count = 0;            // lines written
  QStringList repeatedIps;  // one entry per line dropped as a repeat
};
// The array of the lines in list order, a later line with the exact IP of an earlier one dropped
// unless the list is a history; entries that are not lines are skipped. The bytes are those of
// QJsonDocument's compact form of lineObject's objects.
ListFileImage listFileImage(const QList<QObject*>& lines, bool isHistory);
ListFileImage listFileImage(const LineFileRecords& lines, bool isHistory);

// Writes the list enciphered to path, whole; logs the outcome. The list is not touched. On a
// failure the reason goes to reason when given.
bool saveListFile(const QList<QObject*>& lines, const QString& path, bool checkUnlimit,
                  bool isHistory, const PayloadCipher& cipher, QString* reason = nullptr);
bool saveListRecords(const LineFileRecords& lines, const QString& path, bool checkUnlimit,
                     bool isHistory, const PayloadCipher& cipher, QString* reason = nullptr);

// ---- reading ----

// Strict conversions of a JSON value: a whole number within 32 bits, any whole number (the
// times), a text, a flag; anything else gives 0, "" or false.
int jsonInt32(const QJsonValue& value);
qint64 jsonWholeNumber(const QJsonValue& value);
QString jsonText(const QJsonValue& value);
bool jsonFlag(const QJsonValue& value);

// The array a list file holds. A text holding "lineInfo" is taken as it stands (a top-level
// array, or the array under "lineInfo"); any other text is deciphered first. Nothing when the
// content is no such array.
std::optional<QJsonArray> listFileArray(const QByteArray& raw, const PayloadCipher& cipher);

// Fills a new line from the element at position: the keys every reader reads and those of the
// list's own reader; a missing id gives the position. The static-IP type is taken as written.
void readLineObject(ProxyServerInfo& line, const QJsonObject& object, int position, ListKind kind);

struct KeepWindows {
  qint64 s5KeepBindSecs = 43200;
  qint64 unlimitKeepBindSecs = 86400;
  qint64 oneDaySecs = 86400;
  qint64 checkKeepSecs = 3 * 86400;
};

struct LineVerdict {
  bool keep = false;
  bool markPort = false;        // only for a kept line
  bool dropPortNumber = false;  // the kept line's qBindPort becomes 0
};
// Whether a read line stays in its list and marks its port. portInTable: the line's bind port
// is the port of an entry of the port table.
LineVerdict judgeLine(ListKind kind, const ProxyServerInfo& line, qint64 now, bool portInTable,
                      const KeepWindows& windows);

// The display ping of read lines: one MT19937 draw per element, 20 to 99.
class PingDraw {
 public:
  explicit PingDraw(qint64 seedSeconds) : engine_(quint32(seedSeconds)) {}
  int next() {
    const int ping = int(engine_() % 100);
    return ping < 20 ? 20 : ping;
  }

 private:
  std::mt19937 engine_;
};

struct ReadContext {
  const PayloadCipher& cipher;
  qint64 now;
  const QList<QObject*>& portTable;
  KeepWindows windows;
  // Favourites only: a favourite with the IP of a line of this list becomes that line.
  const LineList* shareWith = nullptr;
  // The ISP reader's type key to display name; the text stays when empty.
  std::function<QString(const QString&)> ispTypeName = {};
};

struct ReadOutcome {
  bool opened = false;
  bool hadArray = false;
};
// One reader: appends the kept lines of the file to the list (the check list is emptied once
// the file is open), marks their ports and puts the list into its reader's order.
ReadOutcome readListFile(const QString& path, ListKind kind, LineList& list, const ReadContext& context);

// ---- files of the former layout ----

// The name of a list's file from before the files were per user: its suffix without the "_".
QString legacyListFileName(ListKind kind);

struct LegacyOutcome {
  bool read = false;      // the former file could be opened
  bool adopted = false;   // it became the stored account's file and was removed
};
// Reads a former-layout file of folder into list (which gets the ids -N..-1 in list order). When
// an account is stored, its name may enter a file name and it has no such file yet, the list is
// saved as that account's file and the former file removed after the commit; otherwise the
// former file stays as it is, so that no lines are lost.
LegacyOutcome adoptLegacyListFile(const QString& folder, ListKind kind, const QString& storedUser,
                                  LineList& list, const ReadContext& context);
