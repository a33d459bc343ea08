// Standard output that nobody reads: the caller of a print must go on, the lines that fit the
// backlog arrive whole and in order, and the rest are dropped rather than queued without end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "lib/LineWriter.h"
#include "lib/Printer.h"

namespace {

// Reads the pipe until `into` holds `size` bytes or the pipe ends.
void readUpTo(int fd, std::string& into, std::size_t size) {
  char chunk[65536];
  while (into.size() < size) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    into.append(chunk, static_cast<std::size_t>(n));
  }
}

TEST(Printer, AStalledPipeHoldsUpNoCallerAndKeepsTheBacklogInOrder) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int pipeSize = ::fcntl(pipeFds[0], F_GETPIPE_SZ);
  ASSERT_GT(pipeSize, 0);
  std::fflush(stdout);
  const int savedStdout = ::dup(STDOUT_FILENO);
  ASSERT_GE(savedStdout, 0);
  ASSERT_GE(::dup2(pipeFds[1], STDOUT_FILENO), 0);
  ::close(pipeFds[1]);

  // The first line is larger than the pipe, so its write stalls until the pipe is read; all the
  // prints below happen while it stalls.
  const std::string big(4 * static_cast<std::size_t>(pipeSize), 'x');
  std::string expected = big + "\n";
  constexpr auto kBacklog = static_cast<int>(orv::lib::Printer::kMaxQueued);
  std::string received;
  {
    orv::lib::Printer printer;
    printer.print(big);
    for (int i = 1; i < kBacklog; ++i) {
      printer.print("line " + std::to_string(i));
      expected += "line " + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 10; ++i) printer.print("dropped " + std::to_string(i));

    readUpTo(pipeFds[0], received, expected.size());
  }  // every queued line is written before the printer is gone

  std::fflush(stdout);
  ::dup2(savedStdout, STDOUT_FILENO);
  ::close(savedStdout);
  // The last write end is closed now: the pipe ends here.
  char extra[64];
  const ssize_t more = ::read(pipeFds[0], extra, sizeof extra);
  ::close(pipeFds[0]);

  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the lines are cut, reordered or mixed";
  EXPECT_EQ(more, 0) << "a line beyond the backlog was written";
}

// The log's writer and the printer's are one; where their notes of dropped lines go is the writer's.
TEST(LineWriter, TheNoteOfDroppedLinesStandsWhereTheyWouldHave) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int pipeSize = ::fcntl(pipeFds[0], F_GETPIPE_SZ);
  std::FILE* out = ::fdopen(pipeFds[1], "w");
  ASSERT_NE(out, nullptr);
  const std::string big(4 * static_cast<std::size_t>(pipeSize), 'x');
  std::string received;
  const std::string expected = big + "\na\nb\n(2 dropped)\n";
  {
    orv::lib::LineWriter writer(out, 3, [](std::size_t n) { return "(" + std::to_string(n) + " dropped)\n"; });
    // The stalled first line counts until it is written, so the backlog is full after b.
    for (const char* line : {"", "a\n", "b\n", "c\n", "d\n"}) writer.push(*line ? line : big + "\n");
    readUpTo(pipeFds[0], received, expected.size());
    writer.push("e\n");  // queued as usual once there is room
    writer.flush();
  }
  std::fclose(out);
  char rest[64];
  const ssize_t more = ::read(pipeFds[0], rest, sizeof rest);
  ::close(pipeFds[0]);
  EXPECT_TRUE(received == expected) << received.substr(big.size());
  EXPECT_EQ(std::string(rest, more > 0 ? more : 0), "e\n");
}

}  // namespace
