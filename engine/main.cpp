// Orvanet_S5_Proxy_CP: the engine that the client starts. Settings come on the command line, the
// account password as the first line of standard input.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Proxy/Center.h"
#include "lib/Options.h"
#include "lib/log.h"

namespace {

// Every proxy connection holds two sockets; the default soft limit of 1024 is soon reached.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::string readPasswordLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  raiseDescriptorLimit();

  constexpr std::int64_t kMaxPort = 65535;
  orv::proxy::StartOptions start;
  orv::lib::Options options;
  options.integer("api_port", &start.apiPort, kMaxPort);
  options.text("user", &start.user);
  options.integer("proxy_port_start", &start.proxyPortStart, kMaxPort);
  options.integer("proxy_port_num", &start.proxyPortNum);
  options.integer("program_port", &start.programPort, kMaxPort);
  options.text("uuid", &start.uuid);
  options.text("inner_ip", &start.innerIp);
  options.integer("udp_port", &start.udpPort, kMaxPort);
  options.text("debug_ip", &start.debugIp);
  options.integer("debug_port", &start.debugPort, kMaxPort);
  options.text("sessionid", &start.sessionId);

  std::string message;
  switch (options.parse(argc, argv, message)) {
    case orv::lib::Options::Outcome::help:
      return 0;
    case orv::lib::Options::Outcome::error:
      std::fprintf(stderr, "%s\n", message.c_str());
      return 2;
    case orv::lib::Options::Outcome::ok:
      break;
  }
  // The session id is a credential: the client passes it in the environment, where other local
  // users cannot read it; the option stays for older callers.
  if (!options.given("sessionid"))
    if (const char* env = std::getenv("ORV_SESSION_ID")) start.sessionId = env;

  start.password = readPasswordLine();
  int status = orv::proxy::InitProxy(start);
  std::fflush(stdout);
  orv::log::flush();
  return status;
}
