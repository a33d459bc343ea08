// Where the web client sends a request for a given URL.
#include <gtest/gtest.h>

#include "lib/utils/https5.h"

namespace {

using orv::utils::ParseWebTarget;
using orv::utils::WebError;

TEST(WebTarget, SchemesPortsHostsAndPaths) {
  struct Case {
    const char* url;
    bool tls;
    const char* host;
    int port;
    const char* hostHeader;
    const char* path;
  };
  const Case cases[] = {
      {"https://api.example.test/get_continents_listV2?session_id=a%20b", true, "api.example.test", 443,
       "api.example.test", "/get_continents_listV2?session_id=a%20b"},
      {"http://test.example.test:8099/api/todayList/getNum", false, "test.example.test", 8099,
       "test.example.test:8099", "/api/todayList/getNum"},
      {"http://Host.Example.test", false, "Host.Example.test", 80, "Host.Example.test", "/"},
      {"https://203.0.113.7:8443?x=1#part", true, "203.0.113.7", 8443, "203.0.113.7:8443", "/?x=1"},
      {"https://user:secret@h.test:/p", true, "h.test", 443, "h.test", "/p"},
      {"http://[2001:db8::1]:81/", false, "2001:db8::1", 81, "[2001:db8::1]:81", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto t = ParseWebTarget(c.url);
    ASSERT_TRUE(t) << t.error().message();
    EXPECT_EQ(t->tls, c.tls);
    EXPECT_EQ(t->host, c.host);
    EXPECT_EQ(t->port, c.port);
    EXPECT_EQ(t->hostHeader, c.hostHeader);
    EXPECT_EQ(t->path, c.path);
  }
}

TEST(WebTarget, RefusedUrls) {
  const std::pair<const char*, WebError> cases[] = {
      {"ftp://files.example.test/x", WebError::unsupported_scheme},
      {"/api/get_line_list", WebError::bad_url},
      {"https:///no-host", WebError::bad_url},
      {"http://h.test:0/", WebError::bad_url},
      {"http://h.test:65536/", WebError::bad_url},
      {"http://h.test/a b", WebError::bad_url},
      {"http://h.test/\r\nX: y", WebError::bad_url},
  };
  for (const auto& [url, error] : cases) {
    SCOPED_TRACE(url);
    auto t = ParseWebTarget(url);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error(), make_error_code(error));
  }
}

}  // namespace
