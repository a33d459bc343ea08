/*
 * Starts a child with its standard output on a pipe, reads that pipe to its end and then collects
 * the exit status. Reading comes before waiting, since a child blocked on a full pipe would never
 * exit.
 */
#include "lib/functions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv::lib {
namespace {

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  ProgramResult result;
  if (argv.empty()) {
    result.error = "no program";
    return result;
  }
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy made on descriptor 1
  // lacks the flag and stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.error = errnoText("pipe", errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawnError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, which would otherwise never see end of
  // file.
  close(pipeFds[1]);
  if (spawnError != 0) {
    close(pipeFds[0]);
    result.error = errnoText("exec", spawnError);
    return result;
  }

  char buffer[16 * 1024];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Keep draining past the cap so the child never blocks on a full pipe.
    std::size_t room = kMaxProgramOutput - result.output.size();
    // With 1048000 bytes held, room is 576, so a full read of 16384 adds 576 bytes and later reads
    // add none.
    result.output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
  }
  close(pipeFds[0]);

  int status = 0;
  // A signal can interrupt the wait, so it is repeated until the child has been reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // posix_spawnp reports a missing program through the child's exit status 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && result.output.empty())
    result.error = "exec: " + argv[0] + ": not found or not runnable";
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    result.error = "exit status " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    result.error = "signal " + std::to_string(WTERMSIG(status));
  return result;
}

}  // namespace orv::lib
