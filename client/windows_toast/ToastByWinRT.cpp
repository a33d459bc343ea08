/*
 * Shows a desktop notification by calling Notify on the session bus. sendToast adds the embedded
 * icon as raw pixels, sends the call without waiting and leaves the reply to a watcher that logs
 * an error. The paths set in the constructor are only logged; the picture sent comes from the Qt
 * resource.
 */
#include "windows_toast/ToastByWinRT.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QVariantMap>

namespace {

const char* const kAppName = "orvanet";

// The notification picture as the "image-data" hint of the desktop notification protocol: (iiibiiay), RGBA rows.
QDBusArgument imageData(const QImage& picture) {
  // This format fixes the bytes in memory as red, green, blue, alpha on every machine, which the 8
  // bits and 4 channels written below promise.
  const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
  QDBusArgument argument;
  argument.beginStructure();
  // A picture of 16 by 16 pixels gives a row length of 64 and 1024 bytes of data.
  argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
           << QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
  argument.endStructure();
  return argument;
}

}  // namespace

ToastByWinRT::ToastByWinRT(QObject* parent) : QObject(parent) {
  logoPath = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QStringLiteral("/small.ico");
  picturePath = logoPath;
  qDebug() << "Logo path " << logoPath;
  qDebug() << "Pic path " << picturePath;
  qDebug() << "Class toastByWinRT consrtuct success.";
}

void ToastByWinRT::sendToast(const QString& title, const QString& text) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    qDebug() << "toast not shown: no session bus:" << bus.lastError().message();
    return;
  }
  // The arguments must follow in Notify's order; the 0 asks for a new notification instead of
  // replacing one, and -1 leaves the time shown to the server.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  const QImage picture(QStringLiteral(":/image/small.ico"));
  if (!picture.isNull()) hints.insert(QStringLiteral("image-data"), QVariant::fromValue(imageData(picture)));
  // Servers may read the body as markup; what the engine reported must stay text.
  call << QString::fromLatin1(kAppName) << 0u << QString() << title << text.toHtmlEscaped()
       << QStringList() << hints << -1;
  // As a child of this object the watcher goes with it if the reply is still pending; otherwise
  // the handler deletes it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* done) {
    const QDBusPendingReply<uint> reply = *done;
    if (reply.isError()) qDebug() << "toast not shown:" << reply.error().message();
    done->deleteLater();
  });
  qDebug() << "Sending a toast.";
}
