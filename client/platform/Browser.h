#pragma once
// The one way from the client to the desktop: pages to the default browser and a verified
// package to the desktop's installer. Only https pages open, and http pages only
// on the hosts the settings name (tests point those at 127.0.0.1); the sign-in token rides only
// on https pages of the website's own host, never on an advertiser's link.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;

namespace platform {

// Whether a page may be opened: https, or http on one of httpHosts. An entry is a host name, which
// admits any port, or "host:port", which admits that port only.
bool mayOpenInBrowser(const QUrl& page, const QStringList& httpHosts);

// Whether the sign-in token may be added to a page: https on the website's host.
bool mayCarryToken(const QUrl& page, const QString& websiteHost);

// Opens the page through the desktop (xdg-open) when mayOpenInBrowser allows it; the query, which
// may hold the token, is never logged. False when refused or when xdg-open cannot be started.
// With an owner, xdg-open is watched as the owner's child and failed is called, later, when it
// could not be started or ended with a failure: that is how it says that no browser or handler
// answered. A refused page calls nothing.
bool openInBrowser(const QUrl& page, const QStringList& httpHosts, QObject* owner = nullptr,
                   std::function<void()> failed = {});

// Starts xdg-open (found on PATH) with the one argument and does not wait for it. False when it
// could not be started.
bool openWithDesktop(const QString& target);

}  // namespace platform
