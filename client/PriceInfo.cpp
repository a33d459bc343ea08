/*
 * Exposes the list of per-country prices to QML and manages the lifetime of its entries. QML works
 * through four free functions, which find the PriceInfo in the property's object pointer and
 * forward to its list methods. The list owns its entries, so an entry must be appended only once
 * and not be deleted elsewhere.
 */
#include "PriceInfo.h"

#include <QDebug>

namespace {

void appendEntry(QQmlListProperty<ISPPriceInfo>* property, ISPPriceInfo* entry) {
  static_cast<PriceInfo*>(property->object)->listAppend(entry);
}

int countEntries(QQmlListProperty<ISPPriceInfo>* property) {
  return static_cast<PriceInfo*>(property->object)->listCount();
}

ISPPriceInfo* entryAt(QQmlListProperty<ISPPriceInfo>* property, int index) {
  qDebug() << "listAt";
  // listAt returns a QObject for the pages, hence the cast back; a null result stays null.
  return qobject_cast<ISPPriceInfo*>(static_cast<PriceInfo*>(property->object)->listAt(index));
}

void clearEntries(QQmlListProperty<ISPPriceInfo>* property) {
  static_cast<PriceInfo*>(property->object)->listClear();
}

}  // namespace

// Entries removed by listClear have left the list, so they are not deleted twice.
PriceInfo::~PriceInfo() { qDeleteAll(ispPriceList); }

QQmlListProperty<ISPPriceInfo> PriceInfo::getIspPriceList() {
  // Passing this as the object is what makes the static_cast in the four functions valid.
  return QQmlListProperty<ISPPriceInfo>(this, nullptr, &appendEntry, &countEntries, &entryAt,
                                        &clearEntries);
}

void PriceInfo::listAppend(ISPPriceInfo* entry) { ispPriceList.append(entry); }

QObject* PriceInfo::listAt(int index) const {
  qDebug() << "listAt index=" << index << "list count=" << ispPriceList.size()
           << "ispPriceList=" << ispPriceList;
  // With two entries, indexes 0 and 1 are valid; -1 and 2 give null instead of reaching QList::at,
  // which requires a valid index.
  ISPPriceInfo* entry = index >= 0 && index < ispPriceList.size() ? ispPriceList.at(index) : nullptr;
  if (entry == nullptr) {
    qDebug() << "listAt is NULL";
    return nullptr;
  }
  qDebug() << "listAt address=" << entry;
  return entry;
}

void PriceInfo::listClear() {
  qDebug() << "listClear";
  // Deletion is deferred because a page's binding may still be using an entry during this call.
  for (ISPPriceInfo* entry : qAsConst(ispPriceList))
    if (entry != nullptr) entry->deleteLater();
  ispPriceList.clear();
}
