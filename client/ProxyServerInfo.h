#pragma once
// One proxy line as the pages show it: SOCKS5 lines, today lists, favourites, check lists,
// static ISP and datacenter IPs and the IP allow-list entries.
#include <QString>

#include "DataClass.h"

#define ORV_PROXY_SERVER_INFO(X)                                                              \
  X(int, qId, getId, setId, idChanged)                                                        \
  X(int, qPing, getPing, setPing, pingChanged)                                                \
  X(int, qProxyStatus, getProxyStatus, setProxyStatus, proxyStatusChanged)                    \
  X(QString, qProxyIp, getProxyIp, setProxyIp, proxyIpChanged)                                \
  X(QString, qCountry, getCountry, setCountry, countryChanged)                                \
  X(QString, qCity, getCity, setCity, cityChanged)                                            \
  X(QString, qZip, getZip, setZip, zipChanged)                                                \
  X(QString, qIsp, getIsp, setIsp, ispChanged)                                                \
  X(QString, qIso, getIso, setIso, isoChanged)                                                \
  X(QString, qSn, getSn, setSn, snChanged)                                                    \
  X(QString, qIp, getIp, setIp, ipChanged)                                                    \
  X(QString, qState, getState, setState, stateChanged)                                        \
  X(QString, qHideIp, getHideIp, setHideIp, hideIpChanged)                                    \
  X(qint64, qBindTime, getBindTime, setBindTime, bindTimeChanged)                                \
  X(qint64, qOfflineTime, getOfflineTime, setOfflineTime, offlineTimeChanged)                    \
  X(int, qBindPort, getBindPort, setBindPort, bindPortChanged)                                \
  X(bool, qOnLine, getOnLine, setOnLine, onLineChanged)                                       \
  X(QString, qSessionId, getSessionId, setSessionId, sessionIdChanged)                        \
  X(bool, qIsExpired, getIsExpired, setIsExpired, isExpiredChanged)                           \
  X(bool, qIsFromOtherDevice, getIsFromOtherDevice, setIsFromOtherDevice,                     \
    isFromOtherDeviceChanged)                                                                 \
  X(bool, qCanReplace, getCanReplace, setCanReplace, canReplaceChanged)                       \
  X(QString, qRegion, getProxyServerRegion, setProxyServerRegion, proxyServerRegionChanged)   \
  X(QString, qPlanType, getPlanType, setPlanType, planTypeChanged)                            \
  X(QString, qBindType, getBindType, setBindType, bindTypeChanged)                            \
  X(QString, qRemark, getRemark, setRemark, remarkChanged)                                    \
  X(uint, qDuration, getDuration, setDuration, durationChanged)                               \
  X(qint64, qExpireTime, getExpireTime, setExpireTime, expireTimeChanged)                        \
  X(QString, qIspRegion, getIspRegion, setIspRegion, ispRegionChanged)                        \
  X(QString, qPoolTag, getPoolTag, setPoolTag, poolTagChanged)                                \
  X(QString, qIspType, getIspType, setIspType, ispTypeChanged)                                \
  X(QString, qTargetUrl, getTargetUrl, setTargetUrl, targetUrlChanged)

// The values of a line without the object, which only the GUI thread may make and change.
struct ProxyServerValues {
  ORV_PROXY_SERVER_INFO(ORV_DATA_VALUE)
};

class ProxyServerInfo : public QObject {
  Q_OBJECT
  ORV_PROXY_SERVER_INFO(ORV_DATA_PROPERTY)

 public:
  explicit ProxyServerInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_PROXY_SERVER_INFO(ORV_DATA_ACCESSORS)
  // Every field through its setter, so that each signal goes out as if set one by one.
  void setValues(const ProxyServerValues& values) { ORV_PROXY_SERVER_INFO(ORV_DATA_SET_FROM) }
  // Every field at once, no signal: for a line just made, which no page has seen yet.
  void initValues(const ProxyServerValues& values) { ORV_PROXY_SERVER_INFO(ORV_DATA_ASSIGN_FROM) }

  // The line's latest bind moved it from a line list into a today list; a line that loses its
  // port then loses its bind time as well.
  bool isNewBind = false;

 signals:
  ORV_PROXY_SERVER_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_PROXY_SERVER_INFO(ORV_DATA_FIELD)
};
