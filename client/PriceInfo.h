#pragma once
// One price row: an S5 package, an unlimited-plan package, a static-IP duration package with
// its per-country prices, or a static-IP price of one region.
#include <QList>
#include <QQmlListProperty>
#include <QString>

#include "DataClass.h"
#include "ISPPriceInfo.h"

// The table is split around qIspPriceList, a read-only list property written by hand, so that
// the meta-object lists the properties in their documented order.
#define ORV_PRICE_INFO_HEAD(X)                                     \
  X(bool, qIsDefault, getIsDefault, setIsDefault, isDefaultChanged) \
  X(int, qId, getId, setId, idChanged)                             \
  X(int, qNum, getNum, setNum, numChanged)                         \
  X(double, qPrice, getPrice, setPrice, priceChanged)              \
  X(int, qGiveNum, getGiveNum, setGiveNum, giveNumChanged)         \
  X(double, qDiscPrice, getDiscPrice, setDiscPrice, discPriceChanged) \
  X(int, qDuration, getDuration, setDuration, durationChanged)     \
  X(QString, qName, getName, setName, nameChanged)                 \
  X(QString, qKeyName, getKeyName, setKeyName, keyNameChanged)     \
  X(int, qTimeLength, getTimeLength, setTimeLength, timeLengthChanged)

#define ORV_PRICE_INFO_TAIL(X)                                           \
  X(QString, qRegionCode, getRegionCode, setRegionCode, regionCodeChanged) \
  X(int, qTotal, getTotal, setTotal, totalChanged)

class PriceInfo : public QObject {
  Q_OBJECT
  ORV_PRICE_INFO_HEAD(ORV_DATA_PROPERTY)
  Q_PROPERTY(QQmlListProperty<ISPPriceInfo> qIspPriceList READ getIspPriceList)
  ORV_PRICE_INFO_TAIL(ORV_DATA_PROPERTY)

 public:
  explicit PriceInfo(QObject* parent = nullptr) : QObject(parent) {}
  ~PriceInfo() override;
  ORV_PRICE_INFO_HEAD(ORV_DATA_ACCESSORS)
  ORV_PRICE_INFO_TAIL(ORV_DATA_ACCESSORS)

  QQmlListProperty<ISPPriceInfo> getIspPriceList();
  // Takes ownership of the entry.
  void listAppend(ISPPriceInfo* entry);
  Q_INVOKABLE int listCount() const { return ispPriceList.size(); }
  Q_INVOKABLE QObject* listAt(int index) const;
  // Empties the list; the entries are released once control returns to the event loop.
  void listClear();

 signals:
  ORV_PRICE_INFO_HEAD(ORV_DATA_SIGNAL)
  ORV_PRICE_INFO_TAIL(ORV_DATA_SIGNAL)

 private:
  ORV_PRICE_INFO_HEAD(ORV_DATA_FIELD)
  ORV_PRICE_INFO_TAIL(ORV_DATA_FIELD)
  QList<ISPPriceInfo*> ispPriceList;
};
