#pragma once
// One local port of the port table.
#include <QSharedPointer>
#include <QString>

#include "DataClass.h"
#include "ProxyServerInfo.h"

// qUsed and qLineInfo are declared by hand below: freeing a port also clears its plan kind, and
// the bound line is held by a strong reference beside the pointer the pages read.
#define ORV_PORT_INFO(X)                                                        \
  X(bool, qUsable, getUsable, setUsable, usableChanged)                         \
  X(int, qPort, getPort, setPort, portChanged)                                  \
  X(QString, qPlanType, getPlanType, setPlanType, planTypeChanged)              \
  X(QString, qBindType, getBindType, setBindType, bindTypeChanged)
// After qLineInfo, so that the properties keep their documented order.
#define ORV_PORT_INFO_TAIL(X) X(uint, qOperateTime, getOperateTime, setOperateTime, operateTimeChanged)

class PortInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool qUsed READ getUsed WRITE setUsed NOTIFY usedChanged)
  ORV_PORT_INFO(ORV_DATA_PROPERTY)
  Q_PROPERTY(QObject* qLineInfo READ getLineInfo WRITE setLineInfo NOTIFY lineInfoChanged)
  ORV_PORT_INFO_TAIL(ORV_DATA_PROPERTY)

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

  QObject* getLineInfo() const { return m_qLineInfo; }
  // A line set by its bare pointer is not held: the entry drops the reference it held unless
  // that reference is to the same line.
  void setLineInfo(QObject* const& line) {
    if (m_heldLine.data() != line) m_heldLine.reset();
    m_qLineInfo = line;
    emit lineInfoChanged();
  }
  // Binds the entry to a shared line, which then lives at least as long as the entry refers to it.
  void holdLine(const QSharedPointer<ProxyServerInfo>& line) {
    m_heldLine = line;
    m_qLineInfo = line.data();
    emit lineInfoChanged();
  }
  const QSharedPointer<ProxyServerInfo>& heldLine() const { return m_heldLine; }
  ORV_PORT_INFO(ORV_DATA_ACCESSORS)
  ORV_PORT_INFO_TAIL(ORV_DATA_ACCESSORS)

 signals:
  void usedChanged();
  void lineInfoChanged();
  ORV_PORT_INFO(ORV_DATA_SIGNAL)
  ORV_PORT_INFO_TAIL(ORV_DATA_SIGNAL)

 private:
  bool m_qUsed = false;
  QObject* m_qLineInfo = nullptr;
  QSharedPointer<ProxyServerInfo> m_heldLine;
  ORV_PORT_INFO(ORV_DATA_FIELD)
  ORV_PORT_INFO_TAIL(ORV_DATA_FIELD)
};
