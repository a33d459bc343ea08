/*
 * Builds the client's settings by starting from the struct's defaults and copying over them what a
 * JSON file supplies. An unreadable file or one that holds no JSON object returns the defaults
 * after a warning.
 */
#include "ServiceSettings.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "controller/logic/jsonread.h"

namespace {

// A missing key or a value of another type leaves the target as it was, but an empty string is
// copied.
void take(const QJsonObject& json, const char* key, QString& into) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isString()) into = value.toString();
}

QString https(const QString& host) {
  return host.isEmpty() ? QString() : QStringLiteral("https://") + host;
}

}  // namespace

ServiceSettings loadServiceSettings(const QString& programDir) {
  ServiceSettings settings;
  QString path = qEnvironmentVariable("ORV_SERVICE_CONFIG");
  if (path.isEmpty()) path = programDir + QStringLiteral("/service.json");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning() << "cannot read the service settings file" << path;
    return settings;
  }
  const QJsonDocument doc = readJson(file.readAll());
  if (!doc.isObject()) {
    qWarning() << "the service settings file" << path << "is not a JSON object";
    return settings;
  }
  const QJsonObject json = doc.object();
  QString key;
  take(json, "main_key", key);
  // Read through a temporary, because take would let an empty main_key replace the default.
  if (!key.isEmpty()) settings.mainKey = key;
  QString host;
  take(json, "api_host", host);
  settings.webDomain = https(host);
  // host is reused, so without clearing it a missing resource_host would take over the API host.
  host.clear();
  take(json, "resource_host", host);
  settings.webDomain4Line = https(host);
  host.clear();
  take(json, "shop_host", host);
  settings.shopDomain = https(host);
  take(json, "web_site", settings.webSite);
  if (!settings.webSite.isEmpty() && !settings.webSite.endsWith(QLatin1Char('/')))
    settings.webSite += QLatin1Char('/');
  take(json, "gateway_default", settings.gatewayHost);
  take(json, "telegram_url", settings.telegramUrl);
  take(json, "driver_key", settings.driverKey);
  take(json, "driver_web_host", settings.driverWebHost);
  take(json, "update_key", settings.updateKey);
  take(json, "feedback_email", settings.feedbackEmail);
  take(json, "support_email", settings.supportEmail);
  take(json, "ca_file", settings.caFile);
  take(json, "public_ip_url", settings.publicIpUrl);
  take(json, "ftp_host", settings.ftpHost);
  take(json, "ftp_user", settings.ftpUser);
  take(json, "ftp_password", settings.ftpPassword);
  take(json, "ftp_folder", settings.ftpFolder);
  // toInt(0) gives 0 for a missing value or a string such as "21"; the range check then keeps the
  // default port.
  const int ftpPort = json.value(QLatin1String("ftp_port")).toInt(0);
  if (ftpPort > 0 && ftpPort < 65536) settings.ftpPort = ftpPort;
  return settings;
}
