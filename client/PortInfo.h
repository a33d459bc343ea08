#pragma once
// One local port of the port table.
#include <QString>

#include "DataClass.h"

// qUsed is declared by hand below: freeing a port also clears its plan kind.
#define ORV_PORT_INFO(X)                                                        \
  X(bool, qUsable, getUsable, setUsable, usableChanged)                         \
  X(int, qPort, getPort, setPort, portChanged)                                  \
  X(QString, qPlanType, getPlanType, setPlanType, planTypeChanged)              \
  X(QString, qBindType, getBindType, setBindType, bindTypeChanged)              \
  X(QObject*, qLineInfo, getLineInfo, setLineInfo, lineInfoChanged)             \
  X(uint, qOperateTime, getOperateTime, setOperateTime, operateTimeChanged)

class PortInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool qUsed READ getUsed WRITE setUsed NOTIFY usedChanged)
  ORV_PORT_INFO(ORV_DATA_PROPERTY)

 public:
  explicit PortInfo(QObject* parent = nullptr) : QObject(parent) {}

  bool getUsed() const { return m_qUsed; }
  void setUsed(const bool& used) {
    m_qUsed = used;
    if (!used) {
      m_qPlanType.clear();
      emit planTypeChanged();
    }
    emit usedChanged();
  }
  ORV_PORT_INFO(ORV_DATA_ACCESSORS)

 signals:
  void usedChanged();
  ORV_PORT_INFO(ORV_DATA_SIGNAL)

 private:
  bool m_qUsed = false;
  ORV_PORT_INFO(ORV_DATA_FIELD)
};
