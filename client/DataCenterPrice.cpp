/*
 * Releases the objects of the three lists, at once on destruction but through deleteLater when
 * merely emptied.
 */
#include "DataCenterPrice.h"

DataCenterPrice::~DataCenterPrice() {
  qDeleteAll(regionList);
  qDeleteAll(packageList);
  qDeleteAll(priceList);
}

void DataCenterPrice::clearAll() {
  for (QList<QObject*>* list : {&regionList, &packageList, &priceList}) {
    for (QObject* entry : qAsConst(*list))
      if (entry != nullptr) entry->deleteLater();
    list->clear();
  }
}
