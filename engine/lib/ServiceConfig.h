#pragma once
// The service's host names and keys, read once at start from service.json beside the program
// (or the file named by ORV_SERVICE_CONFIG) into one immutable object that is passed to whoever
// needs it. None of these values is ever logged.
#include <cstdint>
#include <optional>
#include <string>

namespace orv {

struct ServiceConfig {
  std::string apiHost;        // host[:port], HTTPS
  std::string resourceHost;   // host[:port], HTTPS
  std::string testWebHost;    // host, plain HTTP on port 8099 in debug mode
  std::string gatewayDefault;
  std::string gatewayDe;
  std::string gatewayUs;
  std::string gatewaySg;
  std::string caFile;         // optional PEM bundle replacing the system trust store
  std::string networkTest;    // host:port the network test connects to
  std::string checkUrl;       // the proxy check's default URL
  std::string mainKey = "pyjhtsswi.cde";
  std::string fileKey = "vnRelay";
  std::string planKeyKey;
  std::string tokenKey;
  std::string rpcErrorKey = "__rpc_error__";
  // The region refresh: the pause after each pass and between the attempts of a pass.
  std::int64_t regionRefreshMs = 180000;
  std::int64_t regionRetryMs = 2000;
};

struct ConfigError {
  std::string message;
};

// Reads the file named by ORV_SERVICE_CONFIG, or service.json in programDir.
// Missing keys keep the defaults above; a missing or malformed file is an error.
std::optional<ServiceConfig> loadServiceConfig(const std::string& programDir, ConfigError& error);

// The folder of the running executable (from /proc/self/exe).
std::string programDirectory();

}  // namespace orv
