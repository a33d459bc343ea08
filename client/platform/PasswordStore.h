#pragma once
// Where the stored account password lives: the desktop's Secret Service (through QtKeychain),
// one entry per user name; where no Secret Service answers, the settings file keeps the
// "orv1:" form of platform/UserSecret.h. Never a plain password in a file. The Secret Service
// is asked until it first fails to answer; from then on, for the rest of the run, every call
// takes the protected form at once. Call from the GUI thread only.
#include <QString>

namespace platform {

// Stores the password of the account and gives what the settings file keeps as "password":
// the empty text when the Secret Service holds it (or the password is empty), else the
// protected form. An account without a name cannot have an entry and always gets the form.
QString storePassword(const QString& userName, const QString& password);

// The password of the account from what the settings file holds as "password": the empty
// text asks the Secret Service; the protected form is opened (empty when it cannot be); any
// other text is the plain password of an earlier client version, and legacyPlain is set so
// that the caller stores it again at once.
QString loadPassword(const QString& userName, const QString& fileValue, bool* legacyPlain);

// Removes the account's Secret Service entry, if any.
void forgetPassword(const QString& userName);

// The longest a Secret Service call may hold the caller: the job runs on a thread of its own
// while the caller waits in a nested event loop without user input.
constexpr int kSecretServiceWaitMs = 5000;

}  // namespace platform
