/*
 * Builds a message record from one row list that the class expands four times.
 */
#pragma once
// One bulletin or system notice.
#include <QString>

#include "DataClass.h"

// Each row gives type, field, getter, setter and signal in that order; a new row reaches all four
// expansions without further edits.
#define ORV_PUBLISH_MSG_INFO(X) \
  X(bool, qRead, getRead, setRead, readChanged) \
  X(int, qCreateTime, getCreateTime, setCreateTime, createTimeChanged) \
  X(int, qId, getId, setId, idChanged) \
  X(QString, qTitle, getTitle, setTitle, titleChanged) \
  X(QString, qContent, getContent, setContent, contentChanged)

class PublishMsgInfo : public QObject {
  Q_OBJECT
  ORV_PUBLISH_MSG_INFO(ORV_DATA_PROPERTY)

 public:
  explicit PublishMsgInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_PUBLISH_MSG_INFO(ORV_DATA_ACCESSORS)

 signals:
  ORV_PUBLISH_MSG_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_PUBLISH_MSG_INFO(ORV_DATA_FIELD)
};
