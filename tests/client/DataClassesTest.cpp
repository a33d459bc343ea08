// The data classes as the pages see them through the meta-object: names, types and order of the
// properties, their notify signals, start values, and the emit-on-every-set rule.
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>
#include <functional>
#include <memory>

#include "DataCenterPrice.h"
#include "ISPPriceInfo.h"
#include "ISPRegionInfo.h"
#include "ISPUserInfo.h"
#include "PayDataCenter.h"
#include "PlanPkgInfo.h"
#include "PortInfo.h"
#include "PriceInfo.h"
#include "ProcessInfo.h"
#include "ProxyServerInfo.h"
#include "PublishMsgInfo.h"
#include "SuggestionType.h"
#include "TestMain.h"

using Factory = std::function<QObject*()>;
// Lets a Factory travel inside a QVariant, which the test table needs in order to store it in a
// column and fetch it again.
Q_DECLARE_METATYPE(Factory)

namespace {

template <typename T>
Factory make() {
  // Each call creates a new object and leaves its ownership to the caller; properties() puts it in
  // a unique_ptr. Returning it as QObject* lets one table hold factories for unrelated classes.
  return [] { return new T(); };
}

// The notify signal the naming rule gives: the name without q, first letter lowered, "Changed".
QString notifyFor(const QString& property) {
  // The naming rule would give "regionChanged" here, so this property needs its own answer.
  if (property == QLatin1String("qRegion")) return QStringLiteral("proxyServerRegionChanged");
  // For example, "qBindPort" loses its q to become "BindPort", then "bindPort", and ends as
  // "bindPortChanged".
  QString name = property.mid(1);
  name[0] = name[0].toLower();
  return name + QStringLiteral("Changed");
}

// A value different from the start value, to write through the property.
QVariant otherValue(const QMetaProperty& p) {
  switch (int(p.userType())) {
    case QMetaType::Int: return 7;
    case QMetaType::UInt: return 7u;
    // This value needs more than 32 bits, so a setter or field that narrowed it to int would fail
    // the comparison after the write.
    case QMetaType::LongLong: return qlonglong(1) << 40;
    case QMetaType::Double: return 2.5;
    case QMetaType::Bool: return true;
    case QMetaType::QString: return QStringLiteral("x");
    case QMetaType::QUrl: return QUrl(QStringLiteral("file:///x.png"));
    default: return {};
  }
}

}  // namespace

// properties() checks the same rules on a row per class through the meta-object. The other three
// tests cover what it cannot show: the order of signals, the bounds of a list, and who deletes the
// entries.
class DataClassesTest : public QObject {
  Q_OBJECT

 private slots:
  void properties_data();
  void properties();
  void portSetUsedClearsPlanKind();
  void priceListBoundsAndRelease();
  void dataCenterPriceOwnsItsLists();
};

// The expected texts follow the order in which a class declares its properties and use the type
// names the meta-object reports, so renaming, retyping, adding or moving a property means changing
// its row here too.
void DataClassesTest::properties_data() {
  QTest::addColumn<Factory>("factory");
  QTest::addColumn<QStringList>("expected");  // "type name" in meta-object order

  QTest::newRow("ProxyServerInfo") << make<ProxyServerInfo>() << QStringList{
      "int qId", "int qPing", "int qProxyStatus", "QString qProxyIp", "QString qCountry",
      "QString qCity", "QString qZip", "QString qIsp", "QString qIso", "QString qSn", "QString qIp",
      "QString qState", "QString qHideIp", "qlonglong qBindTime", "qlonglong qOfflineTime", "int qBindPort",
      "bool qOnLine", "QString qSessionId", "bool qIsExpired", "bool qIsFromOtherDevice",
      "bool qCanReplace", "QString qRegion", "QString qPlanType", "QString qBindType",
      "QString qRemark", "uint qDuration", "qlonglong qExpireTime", "QString qIspRegion",
      "QString qPoolTag", "QString qIspType", "QString qTargetUrl"};
  QTest::newRow("PortInfo") << make<PortInfo>() << QStringList{
      "bool qUsed", "bool qUsable", "int qPort", "QString qPlanType", "QString qBindType",
      "QObject* qLineInfo", "uint qOperateTime"};
  QTest::newRow("ProcessInfo") << make<ProcessInfo>() << QStringList{
      "QString qName", "QString qPath", "QString qParm", "QUrl qImage", "int qId"};
  QTest::newRow("PriceInfo") << make<PriceInfo>() << QStringList{
      "bool qIsDefault", "int qId", "int qNum", "double qPrice", "int qGiveNum",
      "double qDiscPrice", "int qDuration", "QString qName", "QString qKeyName",
      "int qTimeLength", "QQmlListProperty<ISPPriceInfo> qIspPriceList", "QString qRegionCode",
      "int qTotal"};
  QTest::newRow("ISPPriceInfo") << make<ISPPriceInfo>() << QStringList{
      "QString qCountryCode", "QString qCountryName", "int qNum", "double qPrice",
      "QString qKeyName"};
  QTest::newRow("ISPRegionInfo") << make<ISPRegionInfo>() << QStringList{
      "QString qRegionCode", "QString qRegionName", "QString qAreaName"};
  QTest::newRow("ISPUserInfo") << make<ISPUserInfo>() << QStringList{
      "int qBalance", "int qCreateTime", "QString qDayType", "QString qRegionCode",
      "QString qIspType"};
  QTest::newRow("PlanPkgInfo") << make<PlanPkgInfo>() << QStringList{
      "int qId", "QString qName", "double qAvgPrice", "int qOrder", "int qBili", "int qType",
      "int qTimeLength", "QString qTimeType"};
  QTest::newRow("PayDataCenter") << make<PayDataCenter>() << QStringList{
      "QString qCountryCode", "int qNum"};
  QTest::newRow("PublishMsgInfo") << make<PublishMsgInfo>() << QStringList{
      "bool qRead", "int qCreateTime", "int qId", "QString qTitle", "QString qContent"};
  QTest::newRow("SuggestionType") << make<SuggestionType>() << QStringList{
      "int qId", "QString qLangTr", "QString qLangEn"};
}

void DataClassesTest::properties() {
  QFETCH(Factory, factory);
  QFETCH(QStringList, expected);
  std::unique_ptr<QObject> object(factory());
  const QMetaObject* meta = object->metaObject();
  const int first = QObject::staticMetaObject.propertyCount();  // skip objectName

  QStringList actual;
  for (int i = first; i < meta->propertyCount(); ++i)
    actual << QString::fromLatin1(meta->property(i).typeName()) + QLatin1Char(' ') +
                  QString::fromLatin1(meta->property(i).name());
  // A mismatch ends the test here, so the loop below runs on exactly the listed properties.
  QCOMPARE(actual, expected);

  for (int i = first; i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    const QString name = QString::fromLatin1(p.name());
    if (name == QLatin1String("qIspPriceList")) {  // read-only list without notify
      QVERIFY(!p.isWritable());
      QVERIFY(!p.hasNotifySignal());
      continue;
    }
    QVERIFY2(p.isReadable() && p.isWritable() && p.hasNotifySignal(), qPrintable(name));
    QVERIFY2(!p.isResettable() && !p.isConstant() && !p.isFinal(), qPrintable(name));
    QCOMPARE(QString::fromLatin1(p.notifySignal().name()), notifyFor(name));
    QCOMPARE(p.notifySignal().parameterCount(), 0);

    // Start value: the type's empty value.
    const QVariant start = p.read(object.get());
    // A pointer property is compared with null directly; the other types are compared with a
    // default-built value of their own type.
    if (p.userType() == QMetaType::QObjectStar)
      QCOMPARE(start.value<QObject*>(), static_cast<QObject*>(nullptr));
    else
      QVERIFY2(start == QVariant(start.userType(), nullptr), qPrintable(name));

    // Every write emits, the first time and again with the same value.
    QSignalSpy spy(object.get(), p.notifySignal());
    // The object under test serves as its own pointer value, so no second object has to be created
    // and kept alive.
    const QVariant value = p.userType() == QMetaType::QObjectStar
                               ? QVariant::fromValue<QObject*>(object.get())
                               : otherValue(p);
    QVERIFY2(p.write(object.get(), value), qPrintable(name));
    QCOMPARE(p.read(object.get()), value);
    QVERIFY(p.write(object.get(), value));
    QVERIFY(p.write(object.get(), start));
    // The three writes are a new value, the same value again, and the start value. A setter that
    // stayed silent on an unchanged value would skip the second and leave the count at 2.
    QCOMPARE(spy.count(), 3);
  }
}

// Marking a port as unused also empties its plan kind, while marking it as used leaves the plan
// kind alone.
void DataClassesTest::portSetUsedClearsPlanKind() {
  PortInfo port;
  port.setPlanType(QStringLiteral("ISP"));
  QStringList order;
  connect(&port, &PortInfo::planTypeChanged, [&] { order << "planType"; });
  connect(&port, &PortInfo::usedChanged, [&] { order << "used"; });

  port.setUsed(true);
  QCOMPARE(order, QStringList{"used"});
  QCOMPARE(port.getPlanType(), QStringLiteral("ISP"));

  order.clear();
  port.setUsed(false);
  // The order is part of the rule: by the time usedChanged is sent, the clearing of the plan kind
  // has already been announced.
  QCOMPARE(order, (QStringList{"planType", "used"}));
  QVERIFY(port.getPlanType().isEmpty());
  QVERIFY(!port.getUsed());
}

void DataClassesTest::priceListBoundsAndRelease() {
  PriceInfo price;
  // A QPointer turns null when its object is destroyed, which is how the checks below see the
  // moment of deletion.
  QPointer<ISPPriceInfo> a = new ISPPriceInfo();
  QPointer<ISPPriceInfo> b = new ISPPriceInfo();
  price.listAppend(a);
  // The list property handed to QML and the direct calls must work on the same entries, so one
  // entry is added through each route and read back through the other.
  QQmlListProperty<ISPPriceInfo> list = price.getIspPriceList();
  list.append(&list, b);
  QCOMPARE(price.listCount(), 2);
  QCOMPARE(list.count(&list), 2);
  QCOMPARE(price.listAt(1), b.data());
  QCOMPARE(list.at(&list, 0), a.data());
  // With two entries the valid indexes are 0 and 1; the positions just outside, -1 and 2, give
  // null instead of reading past the list.
  QCOMPARE(price.listAt(-1), nullptr);
  QCOMPARE(price.listAt(2), nullptr);

  // Cleared entries stay readable until control returns to the event loop.
  price.listClear();
  QCOMPARE(price.listCount(), 0);
  QVERIFY(a && b);
  // No event loop runs inside this test, so the pending deletions are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!a && !b);

  // Entries still held when the price row goes are released with it.
  QPointer<ISPPriceInfo> c = new ISPPriceInfo();
  {
    PriceInfo other;
    other.listAppend(c);
  }
  QVERIFY(!c);
}

// The holder deletes its entries in two ways: clearAll() empties the lists at once but defers the
// deletion, and destroying the holder releases whatever it still has.
void DataClassesTest::dataCenterPriceOwnsItsLists() {
  QPointer<QObject> region = new ISPRegionInfo();
  QPointer<QObject> package = new PlanPkgInfo();
  QPointer<QObject> row = new PriceInfo();
  {
    DataCenterPrice holder;
    QCOMPARE(holder.metaObject(), &QObject::staticMetaObject);  // no meta-object of its own
    holder.regionList << region;
    holder.packageList << package;
    holder.priceList << row;
    holder.clearAll();
    QVERIFY(holder.regionList.isEmpty() && holder.packageList.isEmpty() && holder.priceList.isEmpty());
    // The lists are already empty, yet the objects live on until the deferred deletions are
    // delivered, so a page still showing them does not hit freed memory.
    QVERIFY(region && package && row);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!region && !package && !row);
    QPointer<QObject> kept = new ISPRegionInfo();
    holder.regionList << kept;
    // The pointer declared inside the block ends with it, so the outer one takes over watching the
    // entry for the check after the holder is gone.
    region = kept;
  }
  QVERIFY(!region);
}

ORV_QTEST_MAIN(DataClassesTest)
#include "DataClassesTest.moc"
