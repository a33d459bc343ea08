/*
 * Checks the exact bytes of the JSON envelope from JsonReturn, then that the enciphered body from
 * JsonMDReturn deciphers with the same key, read as the client does, into the same envelope
 * layout. Both carry the HTML content type, while TextReturn passes its text through unchanged as
 * plain text.
 */
#include <gtest/gtest.h>

#include "TextCipher.h"
#include "lib/lib.h"

using namespace std::string_literals;

TEST(Answer, EnvelopeBytes) {
  struct Case {
    int code;
    std::string msg;
    // An ordered_json keeps insertion order, so the row with z before a fails if the data is
    // sorted anywhere on its way.
    nlohmann::ordered_json data;
    std::string text;
  };
  const Case cases[] = {
      {0, "OK", nlohmann::ordered_json::object(), R"({"code":0,"data":{},"msg":"OK"})"},
      {-1, "x", nullptr, R"({"code":-1,"data":null,"msg":"x"})"},
      {0, "OK", nlohmann::ordered_json{{"z", 1}, {"a", 2}}, R"({"code":0,"data":{"z":1,"a":2},"msg":"OK"})"},
      // A deciphered value can be any bytes; the envelope still encodes.
      {0, "bad \xff", "a\0b"s, "{\"code\":0,\"data\":\"a\\u0000b\",\"msg\":\"bad \xEF\xBF\xBD\"}"},
  };
  for (const auto& c : cases) {
    auto a = orv::lib::JsonReturn(c.code, c.msg, c.data);
    EXPECT_EQ(a.status, 200u);
    EXPECT_EQ(a.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(a.body, c.text);
  }
}

TEST(Answer, EncipheredEnvelopeReadsBackInTheClient) {
  auto a = orv::lib::JsonMDReturn(0, "OK", {{"bind_port", 50001}}, "pyjhtsswi.cde");
  EXPECT_EQ(a.contentType, "text/html; charset=utf-8");
  ASSERT_FALSE(a.body.empty());
  // A plain envelope would begin with a brace.
  EXPECT_NE(a.body.front(), '{');
  EXPECT_EQ(orv::cipher::decode(a.body, "pyjhtsswi.cde", orv::cipher::Reader::client),
            R"({"code":0,"data":{"bind_port":50001},"msg":"OK"})");
  auto t = orv::lib::TextReturn("line\n");
  EXPECT_EQ(t.contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(t.body, "line\n");
}
