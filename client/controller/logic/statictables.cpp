/*
 * Translates between the texts the static-IP pages display and the keys, codes, seconds and days
 * of the plan tables. Two constant tables hold the ISP types and the fixed durations; the rest is
 * looked up in lists the caller hands in, whose entries are cast to the expected type and passed
 * over when they are of another. Lookups walk in list order and stop at the first match, so a
 * later duplicate has no effect. Nothing is kept between calls, and a miss shows as an empty text,
 * 0 or the unchanged input.
 */
#include "statictables.h"

#include <QDebug>
#include <array>
#include <limits>

#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PriceInfo.h"

namespace {

struct IspType {
  const char* key;
  const char* english;
  // Holds UTF-8 bytes and has to be read with fromUtf8; key and english are ASCII, so Latin-1
  // comparisons are enough for them.
  const char* chinese;
};

constexpr std::array<IspType, 3> kIspTypes{{
    {"isp", "SINGLE ISP", "單ISP"},
    {"double_isp", "DUAL ISP", "雙ISP"},
    {"native_isp", "LOCAL ISP", "本地主流運營商ISP"},
}};

struct FixedDuration {
  const char* title;
  int seconds;
};

// The lengths are whole days of 86400 seconds: 604800 is 7, 2592000 is 30, 7776000 is 90. MONTHLY
// and MONYHLY are both matched and give the same 30 days.
constexpr std::array<FixedDuration, 7> kFixedDurations{{
    {"DAILY", 86400},
    {"WEEKLY", 604800},
    {"TWO-WEEK", 1209600},
    {"MONTHLY", 2592000},
    {"MONYHLY", 2592000},
    {"TWO-MONTH", 5184000},
    {"QUARTERLY", 7776000},
}};

constexpr qint64 kDay = 86400;

// Days as the service counts them, in seconds; a count too large for an int gives 0 rather than
// a wrapped length.
int daysToSeconds(qint64 days) {
  // The product is formed in 64 bits so that the range test sees its real size: 24855 days give
  // 2147472000 and fit an int, 24856 days give 2147558400 and return 0.
  const qint64 seconds = days * kDay;
  if (seconds > std::numeric_limits<int>::max() || seconds < std::numeric_limits<int>::min()) return 0;
  return int(seconds);
}

// f returns true to end the walk and false to go on, so a search returns true on its match and a
// collector returns false throughout. A null entry or one of another type is logged with the text
// plan and skipped.
template <typename T, typename F>
void eachOf(const QList<QObject*>& list, const char* plan, F&& f) {
  for (QObject* object : list) {
    auto* item = qobject_cast<T*>(object);
    if (item == nullptr) {
      qDebug() << plan;
      continue;
    }
    if (f(*item)) return;
  }
}

}  // namespace

QString ispTypeKey(const QString& name) {
  // This wording is not in kIspTypes, so it needs its own test.
  if (name == QLatin1String("LOCAL MAINSTREAM ISP")) return QStringLiteral("native_isp");
  for (const IspType& type : kIspTypes)
    if (name == QLatin1String(type.english) || name == QString::fromUtf8(type.chinese))
      return QString::fromLatin1(type.key);
  return name;
}

QString ispTypeName(const QString& key, const QString& lang) {
  const bool english = lang == QLatin1String("en");
  if (!english && lang != QLatin1String("traditional")) return key;
  for (const IspType& type : kIspTypes)
    if (key == QLatin1String(type.key))
      return english ? QString::fromLatin1(type.english) : QString::fromUtf8(type.chinese);
  return key;
}

QStringList ispTypeList(const QString& lang) {
  QStringList names;
  for (const IspType& type : kIspTypes) {
    const QString name = ispTypeName(QString::fromLatin1(type.key), lang);
    // No display name in the table equals its key, so equality means that lang has no translation.
    // The list is then given up whole: the caller gets three names or none.
    if (name == QLatin1String(type.key)) return {};
    names << name;
  }
  return names;
}

int fixedDurationSeconds(const QString& title) {
  for (const FixedDuration& d : kFixedDurations)
    if (title == QLatin1String(d.title)) return d.seconds;
  return 0;
}

int ispDurationSeconds(const QString& dayType, const QList<QObject*>& ispPackages,
                       const QList<QObject*>& ispPlanCountries) {
  // The first package with this title decides, even when its length converts to 0; the later
  // sources are not asked then.
  for (QObject* object : ispPackages)
    if (auto* pkg = qobject_cast<PlanPkgInfo*>(object); pkg != nullptr && pkg->getName() == dayType)
      return daysToSeconds(pkg->getTimeLength());
  for (QObject* object : ispPlanCountries)
    if (auto* price = qobject_cast<PriceInfo*>(object); price != nullptr && price->getName() == dayType)
      return daysToSeconds(price->getTimeLength());
  // For "30Day" the index is 2, the text before it is "30" and the result is 2592000. Without a
  // number before "Day", toInt gives 0 and so does the function.
  const int day = dayType.indexOf(QLatin1String("Day"));
  if (day >= 0) return daysToSeconds(dayType.left(day).toInt());
  return fixedDurationSeconds(dayType);
}

QString ispDurationKey(const QString& title, const QList<QObject*>& ispPackages) {
  QString key;
  eachOf<PlanPkgInfo>(ispPackages, "isp is null", [&](const PlanPkgInfo& pkg) {
    if (pkg.getName() != title) return false;
    key = pkg.getTimeType();
    return true;
  });
  return key;
}

int daysByTimeType(const QString& tt, const QList<QObject*>& dcPackages,
                   const QList<QObject*>& ispPackages) {
  QString title = tt;
  if (tt == QLatin1String("week")) title = QStringLiteral("WEEKLY");
  else if (tt == QLatin1String("month")) title = QStringLiteral("MONTHLY");
  else if (tt == QLatin1String("season")) title = QStringLiteral("QUARTERLY");

  // -1 stands for "not found", so a package of 0 days still counts as an answer and ends the
  // search.
  int days = -1;
  eachOf<PlanPkgInfo>(dcPackages, "dc is null", [&](const PlanPkgInfo& pkg) {
    if (pkg.getTimeType() != title) return false;
    // These lengths are in seconds: 2592000 / 86400 gives 30.
    days = pkg.getTimeLength() / int(kDay);
    return true;
  });
  if (days >= 0) return days;
  // tt may be a package title instead of a time type; this finds the time type behind it for the
  // comparison below.
  const QString titleKey = ispDurationKey(title, ispPackages);
  eachOf<PlanPkgInfo>(ispPackages, "isp is null", [&](const PlanPkgInfo& pkg) {
    const QString type = pkg.getTimeType();
    if (type != title && type.toUpper() != title && titleKey != type) return false;
    days = pkg.getTimeLength();
    return true;
  });
  if (days >= 0) return days;
  qDebug() << "no days for time type" << tt;
  return 0;
}

QStringList packageNames(const QList<QObject*>& packages) {
  QStringList names;
  eachOf<PlanPkgInfo>(packages, "isp is null", [&](const PlanPkgInfo& pkg) {
    names << pkg.getName();
    return false;
  });
  return names;
}

QStringList dcDurationList(const QList<QObject*>& dcPackages, const QString& lang, const QString& ser) {
  const bool english = lang == QLatin1String("en");
  if (!english && lang != QLatin1String("traditional")) return {};
  QStringList names;
  eachOf<PlanPkgInfo>(dcPackages, "dc is null", [&](const PlanPkgInfo& pkg) {
    const QString type = pkg.getTimeType().toUpper();
    // An empty ser is contained in every text, so the default argument filters nothing out.
    if (type.contains(ser, Qt::CaseInsensitive)) names << (english ? type : pkg.getName());
    return false;
  });
  return names;
}

QStringList regionNames(const QList<QObject*>& regions) {
  QStringList names;
  for (QObject* object : regions)
    if (auto* region = qobject_cast<ISPRegionInfo*>(object)) names << region->getRegionName();
  return names;
}

QString regionCodeByName(const QList<QObject*>& regions, const QString& name) {
  for (QObject* object : regions)
    if (auto* region = qobject_cast<ISPRegionInfo*>(object); region != nullptr && region->getRegionName() == name)
      return region->getRegionCode();
  return {};
}

QString regionNameByCode(const QList<QObject*>& regions, const QString& code) {
  // Passes a one-element list holding the address of regions, which is used only during the call.
  return regionNameByCodeIn({&regions}, code);
}

QString regionNameByCodeIn(const QList<const QList<QObject*>*>& regionLists, const QString& code) {
  for (const QList<QObject*>* regions : regionLists)
    for (QObject* object : *regions)
      if (auto* region = qobject_cast<ISPRegionInfo*>(object); region != nullptr && region->getRegionCode() == code)
        return region->getRegionName();
  return {};
}

double unitPriceOf(const QList<QObject*>& prices, const QString& keyName, const QString& regionCode) {
  for (QObject* object : prices)
    if (auto* price = qobject_cast<PriceInfo*>(object);
        price != nullptr && price->getName() == keyName && price->getRegionCode() == regionCode)
      return price->getDiscPrice();
  return 0.0;
}

QStringList entriesContaining(const QStringList& entries, const QString& ser) {
  QStringList kept;
  for (const QString& entry : entries)
    if (entry.contains(ser, Qt::CaseInsensitive)) kept << entry;
  return kept;
}
