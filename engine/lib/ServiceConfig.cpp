/*
 * Builds the settings from one JSON file, starting with the struct's defaults and overwriting a
 * field only when the file holds a usable value under its key. Failures come back as nullopt with
 * a message that names the path and none of the values.
 */
#include "lib/ServiceConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orv {
namespace {

// A missing key or a value of another type leaves the field alone, but an empty string is taken
// and replaces the default.
void take(const nlohmann::json& j, const char* key, std::string& into) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) into = it->get<std::string>();
}

// Positive whole numbers only; anything else keeps the default.
void take(const nlohmann::json& j, const char* key, std::int64_t& into) {
  // A number written as 2000.0 is a float to the parser and keeps the default, as does the string
  // "2000".
  auto it = j.find(key);
  if (it != j.end() && it->is_number_integer() && it->get<std::int64_t>() > 0) into = it->get<std::int64_t>();
}

}  // namespace

std::optional<ServiceConfig> loadServiceConfig(const std::string& programDir, ConfigError& error) {
  std::string path;
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("ORV_SERVICE_CONFIG"); env != nullptr && *env != '\0')
    path = env;
  else
    path = (std::filesystem::path(programDir) / "service.json").string();

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error.message = "cannot read the service settings file " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false turns exceptions off, so malformed text yields a discarded value that the next test
  // catches.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error.message = "the service settings file " + path + " is not a JSON object";
    return std::nullopt;
  }

  ServiceConfig c;
  take(j, "api_host", c.apiHost);
  take(j, "resource_host", c.resourceHost);
  take(j, "test_web_host", c.testWebHost);
  take(j, "gateway_default", c.gatewayDefault);
  take(j, "gateway_de", c.gatewayDe);
  take(j, "gateway_us", c.gatewayUs);
  take(j, "gateway_sg", c.gatewaySg);
  take(j, "ca_file", c.caFile);
  take(j, "network_test", c.networkTest);
  take(j, "check_url", c.checkUrl);
  take(j, "main_key", c.mainKey);
  take(j, "file_key", c.fileKey);
  take(j, "plan_key_key", c.planKeyKey);
  take(j, "token_key", c.tokenKey);
  take(j, "rpc_error_key", c.rpcErrorKey);
  take(j, "region_refresh_ms", c.regionRefreshMs);
  take(j, "region_retry_ms", c.regionRetryMs);
  if (c.mainKey.empty() || c.fileKey.empty()) {
    error.message = "the service settings file " + path + " has an empty main_key or file_key";
    return std::nullopt;
  }
  return c;
}

std::string programDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link the current directory stands in for the program's folder.
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace orv
