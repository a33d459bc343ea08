/*
 * Prepares ahead of time what a crash report needs: the file path's fixed part in dumpPrefix, a
 * spare stack and a warmed-up backtrace(). On a fatal signal the handler adds time and process id
 * to that prefix, writes the signal number and the frames, then raises the signal again under its
 * default action. The prefix must be complete before sigaction() makes the handler live.
 */
#include "platform/CrashHandler.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

// Everything the handler needs is prepared in advance: it may only make async-signal-safe calls.
char dumpPrefix[4096];
char alternateStack[64 * 1024];

// Appends value in decimal to the text already in out, cut off where size ends. Digits arise
// lowest first, so 407 is held as 7, 0, 4 and copied back in reverse.
void appendNumber(char* out, size_t size, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 23);
  size_t len = std::strlen(out);
  while (n > 0 && len + 1 < size) out[len++] = digits[--n];
  out[len] = '\0';
}

void onFatalSignal(int signo) {
  char path[sizeof dumpPrefix + 64];
  std::strcpy(path, dumpPrefix);
  appendNumber(path, sizeof path, static_cast<unsigned long>(::time(nullptr)));
  std::strcat(path, "-");
  appendNumber(path, sizeof path, static_cast<unsigned long>(::getpid()));
  std::strcat(path, ".txt");
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    char head[64] = "fatal signal ";
    appendNumber(head, sizeof head, static_cast<unsigned long>(signo));
    std::strcat(head, "\n");
    (void)!::write(fd, head, std::strlen(head));
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
  }
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

}  // namespace

void installCrashHandler(const QString& dumpFolder, const QString& applicationDir) {
  const QString folder = QDir::isRelativePath(dumpFolder) ? applicationDir + QLatin1Char('/') + dumpFolder
                                                          : dumpFolder;
  QDir().mkpath(folder);
  if (!QDir(folder).exists()) {
    qWarning("Failed to set dump path which not exists: %s", qPrintable(folder));
    return;
  }
  const QByteArray prefix = QFile::encodeName(QDir(folder).absolutePath() + QStringLiteral("/crash-"));
  // At most 4095 bytes fit beside the closing zero; with a longer prefix no handler is installed.
  if (prefix.size() >= int(sizeof dumpPrefix)) return;
  std::memcpy(dumpPrefix, prefix.constData(), size_t(prefix.size()) + 1);

  // backtrace() loads libgcc on first use, which is not safe inside the handler.
  void* warmUp[1];
  ::backtrace(warmUp, 1);

  // A stack overflow leaves the normal stack no room for the handler, hence a stack of its own.
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = &onFatalSignal;
  // SA_RESETHAND restores the default action on entry, so the same fault inside the handler ends
  // the process instead of looping.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signo, &action, nullptr);
}

}  // namespace platform
