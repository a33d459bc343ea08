/*
 * Declares a QObject whose data members come from one row list, expanded four times with a
 * different macro each, so a field is added or changed in a single row.
 */
#pragma once
// One program of the application-proxy program list.
#include <QString>
#include <QUrl>

#include "DataClass.h"

// Column order matters: type, field, getter, setter, signal.
#define ORV_PROCESS_INFO(X)                           \
  X(QString, qName, getName, setName, nameChanged)    \
  X(QString, qPath, getPath, setPath, pathChanged)    \
  X(QString, qParm, getParm, setParm, parmChanged)    \
  X(QUrl, qImage, getImage, setImage, imageChanged)   \
  X(int, qId, getId, setId, idChanged)

class ProcessInfo : public QObject {
  Q_OBJECT
  ORV_PROCESS_INFO(ORV_DATA_PROPERTY)

 public:
  explicit ProcessInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_PROCESS_INFO(ORV_DATA_ACCESSORS)

 signals:
  ORV_PROCESS_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_PROCESS_INFO(ORV_DATA_FIELD)
};
