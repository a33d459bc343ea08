#pragma once
// Protects a secret (the stored account password) for the current user: AES-256-GCM under a
// random key kept in a file only that user can read, in the user's configuration folder.
#include <QByteArray>
#include <QString>

namespace platform {

// "orv1:" + base64(nonce | tag | cipher text); empty when no key could be made.
QString protectForUser(const QString& secret);

// The secret, or empty for a text that is not ours, was altered, or whose key is gone.
QString unprotectForUser(const QString& protectedText);

}  // namespace platform
