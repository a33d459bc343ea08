#include "Proxy/User.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "Proxy/AuthRecords.h"
#include "lib/log.h"
#include "lib/utils/MDCode.h"

namespace orv::proxy {
namespace fs = std::filesystem;

namespace {

std::mutex userInfoFileLock;

std::string errnoText(int e) { return std::strerror(e); }

std::optional<std::string> homeDir(std::string& why) {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home);
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
    why = "get home dir err:" + std::string(rc != 0 ? errnoText(rc) : "$HOME is not defined");
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

// The account name becomes a file name only when it cannot reach outside the folder.
bool usableFileName(const std::string& user) {
  return !user.empty() && user != "." && user != ".." && user.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// Creates the missing folders of dir, each 0700: the file beside them names the account.
bool makeFolders(const fs::path& dir, std::string& why) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir && !makeFolders(dir.parent_path(), why)) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    why = errnoText(errno);
    return false;
  }
  return true;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes a temporary file in the same folder, flushes it to disk and renames it over the old one:
// a kill at any moment leaves the old file or the new one, never a cut one.
bool writeUserInfoFile(const fs::path& path, const std::string& text) {
  std::string why;
  if (!makeFolders(path.parent_path(), why)) {
    log::line("failed to create directories: {}", why);
    return false;
  }
  std::lock_guard lock(userInfoFileLock);
  // One fixed name: writers run one at a time, and what a kill left behind is simply overwritten.
  const std::string temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    log::line("open json file fail:{}", errnoText(errno));
    return false;
  }
  ::fchmod(fd, 0600);
  if (!writeAll(fd, text) || ::fsync(fd) != 0) {
    log::line("file Write err:{}", errnoText(errno));
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    log::line("close json file fail:{}", errnoText(errno));
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    log::line("file Write err:{}", errnoText(errno));
    ::unlink(temp.c_str());
    return false;
  }
  if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);  // the rename itself reaches the disk
    ::close(dir);
  }
  return true;
}

std::optional<std::vector<Session>> readUserInfo(const std::string& user, const std::string& fileKey,
                                                 lib::Printer& out) {
  std::string why;
  auto path = userInfoPath(user, why);
  if (!path) {
    log::line("{}", why);
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    log::line("file Read err:open {}: {}", path->string(), errnoText(errno));
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto array = nlohmann::json::parse(utils::MdDecode(text.str(), fileKey, out), nullptr, false);
  if (array.is_discarded() || !array.is_array()) {
    log::line("json Unmarshal err:the file holds no JSON array of sessions");
    return std::nullopt;
  }
  std::vector<Session> sessions;
  for (const auto& element : array) {
    Session s;
    if (!fromJson(element, s)) {
      log::line("json Unmarshal err:a session of the file has a field of the wrong type");
      return std::nullopt;
    }
    sessions.push_back(std::move(s));
  }
  return sessions;
}

// Later sessions of the file win over earlier ones on the same port.
void fileAndOpen(Runtime& rt, SessionTable::Hold& hold, std::vector<Session> sessions) {
  for (auto& s : sessions) {
    s.ReturnCode = kAccepted;
    hold.put(std::move(s));
  }
  for (const auto& s : hold.all()) {
    rt.ports.InitSocksV2(s.Port, 1, PortCall::bind);
    log::line("port={} value={}", s.Port, dumpText(loggable(s)));
  }
}

}  // namespace

std::optional<fs::path> userInfoPath(const std::string& user, std::string& why) {
  auto home = homeDir(why);
  if (!home) return std::nullopt;
  if (!usableFileName(user)) {
    why = "the account name cannot name the user-info file: it is empty, \".\", \"..\" or holds a path separator or NUL";
    return std::nullopt;
  }
  return fs::path(*home) / "Documents" / "ORV_Config" / (user + ".proxy");
}

boost::asio::awaitable<void> UpdateUserInfo(Runtime& rt, SessionTable::Hold& hold) {
  // Refused sessions leave the table even when the file cannot be written: a refused line is
  // never kept.
  hold.eraseIf([](const Session& s) { return s.ReturnCode != kAccepted; });
  std::string why;
  auto path = userInfoPath(rt.account.User, why);
  if (!path) {
    log::line("{}", why);
    co_return;
  }
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& s : hold.all()) array.push_back(toJson(s));
  auto write = [path = std::move(*path), text = utils::MdEncode(dumpText(array), rt.config.fileKey)] {
    return writeUserInfoFile(path, text);
  };
  co_await rt.offload(std::move(write));
}

void LoadUserInfo(Runtime& rt) {
  auto sessions = readUserInfo(rt.account.User, rt.config.fileKey, rt.printer);
  if (!sessions) return;
  auto hold = rt.sessions.tryLock();  // nothing else runs yet
  if (!hold) return;
  fileAndOpen(rt, *hold, std::move(*sessions));
}

boost::asio::awaitable<void> LoadUserInfoAsync(Runtime& rt) {
  auto read = [user = rt.account.User, key = rt.config.fileKey, &out = rt.printer] { return readUserInfo(user, key, out); };
  auto sessions = co_await rt.offload(std::move(read));
  if (!sessions) co_return;
  auto hold = co_await rt.sessions.lock();
  fileAndOpen(rt, hold, std::move(*sessions));
}

}  // namespace orv::proxy
