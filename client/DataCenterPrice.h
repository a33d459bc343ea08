#pragma once
// The static-IP pricing of one product: its regions (ISPRegionInfo), duration packages
// (PlanPkgInfo) and prices (PriceInfo). It owns the objects of its three lists.
#include <QList>
#include <QObject>

class DataCenterPrice : public QObject {
 public:
  DataCenterPrice() = default;
  ~DataCenterPrice() override;

  // Empties the three lists; the objects are released once control returns to the event loop.
  void clearAll();

  QList<QObject*> regionList;
  QList<QObject*> packageList;
  QList<QObject*> priceList;
};
