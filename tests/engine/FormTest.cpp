/*
 * Checks how request forms are decoded: URL-encoded text, multipart bodies, and the choice between
 * the two by content type. Fields are compared as an ordered list in which a name may repeat, and
 * values may hold zero bytes. Malformed input yields fewer fields, down to none, rather than an
 * error.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/http/Form.h"

using namespace std::string_literals;
using orv::http::Fields;

TEST(Form, UrlEncodedTexts) {
  struct Case {
    std::string text;
    Fields fields;
  };
  // In the third row a plus becomes a blank while %2B stays a real plus, the empty piece between
  // the two ampersands adds nothing, and x without an equals sign gets an empty value.
  const Case cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"sn=ab+c%2B%3D&&x", {{"sn", "ab c+="}, {"x", ""}}},
      {"k=%zz&ok=1&bad=%4", {{"ok", "1"}}},  // pairs with broken escapes are left out
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"n=%00%ff", {{"n", "\0\xff"s}}},
      {"=v", {{"", "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(orv::http::parseUrlEncoded(c.text), c.fields);
  }
  // The first of several equal names wins, and a missing name reads the same as an empty value.
  EXPECT_EQ(orv::http::firstValue(orv::http::parseUrlEncoded("a=1&a=2"), "a"), "1");
  EXPECT_EQ(orv::http::firstValue(orv::http::parseUrlEncoded("a=1"), "b"), "");
}

TEST(Form, FieldCountIsBounded) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "f=" + std::to_string(i) + "&";
  // Pairs beyond the limit are dropped while the earlier ones are kept.
  EXPECT_EQ(orv::http::parseUrlEncoded(text).size(), orv::http::kMaxFields);
}

TEST(Form, MultipartBodies) {
  const std::string b = "----X1";
  // The CRLF after the value belongs to the next delimiter, so it must not show up in the expected
  // field.
  auto part = [&](const std::string& headers, const std::string& value) {
    return "--" + b + "\r\n" + headers + "\r\n\r\n" + value + "\r\n";
  };
  const std::string end = "--" + b + "--\r\n";
  struct Case {
    std::string name;
    std::string body;
    Fields fields;
  };
  const Case cases[] = {
      {"two fields, binary value",
       part("Content-Disposition: form-data; name=\"port\"", "50001") +
           part("content-disposition: form-data; name=sn", "a\r\nb\0c"s) + end,
       {{"port", "50001"}, {"sn", "a\r\nb\0c"s}}},
      {"preamble and a file part",
       "ignored\r\n" + part("Content-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\nContent-Type: text/plain", "file") +
           part("Content-Disposition: form-data; name=\"lang\"", "en") + end,
       {{"lang", "en"}}},
      {"part that never ends", part("Content-Disposition: form-data; name=\"a\"", "1") + "--" + b + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nno end",
       {{"a", "1"}}},
      {"no delimiter at all", "garbage", {}},
      {"headers never end", "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(orv::http::parseMultipart(c.body, b), c.fields);
    // The quoted boundary taken from the content type must lead to the same fields as passing it
    // directly.
    EXPECT_EQ(orv::http::parseFormBody("multipart/form-data; boundary=\"" + b + "\"", c.body), c.fields);
  }
}

TEST(Form, BodyTypes) {
  EXPECT_EQ(orv::http::multipartBoundary("Multipart/Form-Data; charset=utf-8; boundary=abc"), "abc");
  EXPECT_EQ(orv::http::multipartBoundary("text/plain; boundary=abc"), "");
  EXPECT_EQ(orv::http::parseFormBody("application/x-www-form-urlencoded; charset=utf-8", "a=1"), (Fields{{"a", "1"}}));
  EXPECT_EQ(orv::http::parseFormBody("application/json", "a=1"), Fields{});
  // Without a boundary parameter the body cannot be split, so there are no fields.
  EXPECT_EQ(orv::http::parseFormBody("multipart/form-data", "--x\r\n"), Fields{});
}
