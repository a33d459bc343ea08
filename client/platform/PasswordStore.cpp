#include "platform/PasswordStore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <functional>

#include "platform/UserSecret.h"

namespace platform {
namespace {

const QString kService = QStringLiteral("Orvanet_S5_Proxy");
const QString kProtectedPrefix = QStringLiteral("orv1:");

// Runs a job and waits for its end, at most kSecretServiceWaitMs; onSuccess sees the finished job.
// A job that outlives the wait deletes itself when it ends, and its end reaches nothing of ours
// any more: the connection goes with the loop.
bool runJob(QKeychain::Job* job, const std::function<void(QKeychain::Job*)>& onSuccess = {}) {
  job->setAutoDelete(true);
  QEventLoop loop;
  bool finished = false;
  bool succeeded = false;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
    finished = true;
    succeeded = done->error() == QKeychain::NoError;
    if (succeeded && onSuccess) onSuccess(done);
    if (!succeeded && done->error() != QKeychain::EntryNotFound)
      qDebug() << "secret service:" << done->errorString();
    loop.quit();
  });
  QTimer::singleShot(kSecretServiceWaitMs, &loop, &QEventLoop::quit);
  job->start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!finished) qDebug() << "secret service: no answer in time";
  return succeeded;
}

}  // namespace

QString storePassword(const QString& userName, const QString& password) {
  if (password.isEmpty()) {
    forgetPassword(userName);
    return {};
  }
  if (!userName.isEmpty()) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setInsecureFallback(false);
    job->setKey(userName);
    job->setTextData(password);
    if (runJob(job)) return {};
  }
  return protectForUser(password);
}

QString loadPassword(const QString& userName, const QString& fileValue, bool* legacyPlain) {
  if (legacyPlain != nullptr) *legacyPlain = false;
  if (fileValue.startsWith(kProtectedPrefix)) return unprotectForUser(fileValue);
  if (!fileValue.isEmpty()) {
    if (legacyPlain != nullptr) *legacyPlain = true;
    return fileValue;
  }
  if (userName.isEmpty()) return {};
  auto* job = new QKeychain::ReadPasswordJob(kService);
  job->setInsecureFallback(false);
  job->setKey(userName);
  QString password;
  runJob(job, [&password](QKeychain::Job* done) {
    password = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
  });
  return password;
}

void forgetPassword(const QString& userName) {
  if (userName.isEmpty()) return;
  auto* job = new QKeychain::DeletePasswordJob(kService);
  job->setInsecureFallback(false);
  job->setKey(userName);
  runJob(job);
}

}  // namespace platform
