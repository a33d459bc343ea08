#pragma once
// The signed-in account. The pages read it as the QML singleton UserInfo; the controller's
// features read and write the members directly, on the GUI thread.
#include <QObject>
#include <QString>

class UserInfo : public QObject {
  Q_OBJECT

 public:
  static UserInfo* getInstance();
  // The main routine deletes the instance at shutdown; a later getInstance makes a new one.
  ~UserInfo() override;

  Q_INVOKABLE QString getUserName() const { return userName; }
  Q_INVOKABLE QString getPassword() const { return password; }
  Q_INVOKABLE QString getSessionId() const { return sessionId; }
  Q_INVOKABLE int getIpNums() const { return ipNums; }
  Q_INVOKABLE int getIspTotal() const { return ispTotal; }
  Q_INVOKABLE int getDcTotal() const { return dcTotal; }
  Q_INVOKABLE int getFlowTotal() const { return flowTotal; }
  Q_INVOKABLE int getFlowBalance() const { return flowBalance; }
  Q_INVOKABLE uint getExpireUTC() const { return expireUTC; }
  Q_INVOKABLE QString getEmail() const { return email; }
  Q_INVOKABLE QString getPwd() const { return pwd; }
  Q_INVOKABLE int getUid() const { return uid; }
  Q_INVOKABLE QString getServer() const { return server; }
  Q_INVOKABLE QString getToken() const { return token; }
  Q_INVOKABLE uint getTokenUTC() const { return tokenUTC; }
  // "yyyy-MM-dd hh:mm" in local time, or 13 asterisks while there is no expiry.
  Q_INVOKABLE QString getExpireTimeStr() const;
  Q_INVOKABLE QString getExpireFlowTimeStr() const;

  const int tokenLifetime = 3570;
  int ipNums = 0;
  int ispTotal = 0;
  int dcTotal = 0;
  int flowTotal = 0;
  int flowBalance = 0;
  int uid = 0;
  uint expireUTC = 0;
  uint tokenUTC = 0;
  QString userName;
  QString password;
  QString pwd;
  QString sessionId;
  QString email;
  QString server;
  QString token;

 private:
  UserInfo() = default;
};

// Formats an expiry given in seconds since 1970 (computed in 64 bits so that no date wraps).
QString expiryText(qint64 secondsSinceEpoch);
