#pragma once
// The client's share of service.json (the same file the engine reads): the service's base
// addresses, the default gateway host and the main cipher key. Read from the file named by
// ORV_SERVICE_CONFIG, else from service.json beside the executable. None of it is logged.
#include <QString>

struct ServiceSettings {
  QString mainKey = QStringLiteral("pyjhtsswi.cde");
  QString webSite;         // the website, ending in "/"
  QString webDomain;       // the API host, "https://" + api_host
  QString webDomain4Line;  // the resource host, "https://" + resource_host
  QString shopDomain;      // the shop host, "https://" + shop_host
  QString gatewayHost;     // the default gateway host shown with the API links
  QString telegramUrl;
  QString driverKey;      // the driver program's cipher key, 34 lowercase letters
  QString driverWebHost;  // the host name the driver program is given
  QString updateKey;      // base64 of the raw Ed25519 public key update packages are signed with
  QString feedbackEmail;  // the address an automatic report carries for an account without one
  QString supportEmail;   // the support address the feedback dialog shows and copies
  // The trust store of the client's HTTPS requests; when set it replaces the system's.
  QString caFile;
  // The outside service that answers the machine's public IPv4 address as text.
  QString publicIpUrl;
  // The FTP account of the FTP helper and the folder whose pictures it uploads. The password
  // is held as the account's is: empty when the Secret Service keeps it (under "ftp:" and the
  // user name), else the "orv1:" form protected for the user (platform/PasswordStore.h).
  QString ftpHost;
  int ftpPort = 21;
  QString ftpUser;
  QString ftpPassword;
  QString ftpFolder;
};

// A missing or malformed file leaves the defaults above, so the client still starts.
ServiceSettings loadServiceSettings(const QString& programDir);
