#include "platform/PasswordStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDebug>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <memory>

#include "platform/UserSecret.h"

namespace platform {
namespace {

const QString kService = QStringLiteral("Orvanet_S5_Proxy");
const QString kProtectedPrefix = QStringLiteral("orv1:");

// A job that the Secret Service never ends is given up on its own thread after this long, so
// that the thread ends; the caller stopped waiting long before.
constexpr int kWorkerGiveUpMs = 60000;

enum class Action { Write, Read, Erase };
enum class Outcome { Done, NotFound, Unreachable };

struct Answer {
  Outcome outcome = Outcome::Unreachable;
  QString text;
  QString error;
};

// Whether the Secret Service answers in this run. Learned from the first call and never asked
// again once it did not answer: without a session bus or a provider every call would otherwise
// wait on it again. Read and written on the GUI thread only.
enum class Reach { Unknown, Yes, No };
Reach reach = Reach::Unknown;

// On the keychain's thread: the bus check, the library set-up and the D-Bus traffic of the
// keychain never hold the caller's thread.
Answer runJob(Action action, const QString& key, const QString& text) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return {Outcome::Unreachable, {}, bus.lastError().message()};
  QKeychain::Job* job = nullptr;
  switch (action) {
    case Action::Write: {
      auto* write = new QKeychain::WritePasswordJob(kService);
      write->setTextData(text);
      job = write;
      break;
    }
    case Action::Read:
      job = new QKeychain::ReadPasswordJob(kService);
      break;
    case Action::Erase:
      job = new QKeychain::DeletePasswordJob(kService);
      break;
  }
  job->setInsecureFallback(false);
  job->setKey(key);
  // A job given up on still ends some day and then deletes itself.
  job->setAutoDelete(true);
  Answer answer;
  answer.error = QStringLiteral("no answer");
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
    if (done->error() == QKeychain::NoError) {
      answer.outcome = Outcome::Done;
      if (action == Action::Read) answer.text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
    } else {
      answer.outcome = done->error() == QKeychain::EntryNotFound ? Outcome::NotFound : Outcome::Unreachable;
      answer.error = done->errorString();
    }
    loop.quit();
  });
  QTimer::singleShot(kWorkerGiveUpMs, &loop, &QEventLoop::quit);
  job->start();
  loop.exec();
  return answer;
}

// The one thread of the keychain's jobs, for the run: the Secret Service library keeps its
// connection bound to the thread that made it. Stopped when the application object goes.
QObject* worker() {
  static QObject* context = nullptr;
  if (context != nullptr) return context;
  auto* thread = new QThread;
  thread->setObjectName(QStringLiteral("secret service"));
  context = new QObject;
  context->moveToThread(thread);
  QObject::connect(thread, &QThread::finished, context, &QObject::deleteLater);
  thread->start();
  static QThread* running = thread;
  qAddPostRoutine([] {
    running->quit();
    // A job still waiting on the Secret Service leaves its thread to the end of the process.
    if (running->wait(1000)) delete running;
  });
  return context;
}

// The job on the keychain's thread while this thread keeps its events turning (no user input,
// so that no page acts on an account half stored), at most kSecretServiceWaitMs. A call that
// finds the Secret Service unreachable, or waits for it in vain, makes every later call of the
// run answer Unreachable at once.
Answer ask(Action action, const QString& key, const QString& text = {}) {
  if (reach == Reach::No) return {};
  struct Shared {
    QMutex mutex;
    QEventLoop* waiting = nullptr;
    bool done = false;
    Answer answer;
  };
  const auto shared = std::make_shared<Shared>();
  QEventLoop loop;
  shared->waiting = &loop;
  QMetaObject::invokeMethod(worker(), [shared, action, key, text] {
    const Answer answer = runJob(action, key, text);
    const QMutexLocker lock(&shared->mutex);
    shared->answer = answer;
    shared->done = true;
    if (shared->waiting != nullptr) QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
  }, Qt::QueuedConnection);
  QTimer::singleShot(kSecretServiceWaitMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  Answer answer;
  {
    const QMutexLocker lock(&shared->mutex);
    shared->waiting = nullptr;
    if (shared->done) answer = shared->answer;
    else answer.error = QStringLiteral("no answer in time");
  }
  if (answer.outcome == Outcome::Unreachable) {
    reach = Reach::No;
    qDebug() << "secret service: not reachable," << answer.error
             << "- passwords are kept in the protected form for the rest of the run";
  } else {
    reach = Reach::Yes;
  }
  return answer;
}

}  // namespace

QString storePassword(const QString& userName, const QString& password) {
  if (password.isEmpty()) {
    forgetPassword(userName);
    return {};
  }
  if (!userName.isEmpty() && ask(Action::Write, userName, password).outcome == Outcome::Done) return {};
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
  return ask(Action::Read, userName).text;
}

void forgetPassword(const QString& userName) {
  if (!userName.isEmpty()) ask(Action::Erase, userName);
}

}  // namespace platform
