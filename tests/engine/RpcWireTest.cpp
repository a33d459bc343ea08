// The bytes the gateways read: MessagePack forms of our requests, the request frame, and how
// answer frames are taken apart.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include "Proxy/AuthRecords.h"
#include "lib/utils/rpc/Frame.h"
#include "lib/utils/rpc/MsgPackWriter.h"

namespace {

using orv::rpc::MsgPackWriter;

std::string msgpack(const nlohmann::json& j) {
  const auto bytes = nlohmann::json::to_msgpack(j);
  return {bytes.begin(), bytes.end()};
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

std::string unhex(std::string_view h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(MsgPackWriter, IntegersTakeTheirShortestForm) {
  const std::vector<std::pair<std::int64_t, std::string>> table = {
      {0, "00"},
      {127, "7f"},
      {128, "cc80"},
      {255, "ccff"},
      {256, "cd0100"},
      {50000, "cdc350"},
      {65535, "cdffff"},
      {65536, "ce00010000"},
      {4294967295LL, "ceffffffff"},
      {4294967296LL, "cf0000000100000000"},
      {-1, "ff"},
      {-32, "e0"},
      {-33, "d0df"},
      {-128, "d080"},
      {-129, "d1ff7f"},
      {-999, "d1fc19"},
      {-32768, "d18000"},
      {-32769, "d2ffff7fff"},
      {INT32_MIN, "d280000000"},
      {static_cast<std::int64_t>(INT32_MIN) - 1, "d3ffffffff7fffffff"},
      {INT64_MIN, "d38000000000000000"},
  };
  for (const auto& [value, expected] : table) {
    MsgPackWriter w;
    w.integer(value);
    EXPECT_EQ(hex(w.bytes()), expected) << value;
  }
}

TEST(MsgPackWriter, FixedWidthIntegersTextsHeadersAndBooleans) {
  MsgPackWriter w;
  w.int64(0);
  EXPECT_EQ(hex(w.take()), "d30000000000000000");
  w.int64(-2);
  EXPECT_EQ(hex(w.take()), "d3fffffffffffffffe");
  w.boolean(false), w.boolean(true);
  EXPECT_EQ(hex(w.take()), "c2c3");

  const std::vector<std::pair<std::size_t, std::string>> texts = {
      {0, "a0"}, {31, "bf"}, {32, "d920"}, {255, "d9ff"}, {256, "da0100"}, {65535, "daffff"}, {65536, "db00010000"}};
  for (const auto& [n, prefix] : texts) {
    w.str(std::string(n, 'x'));
    const std::string out = w.take();
    EXPECT_EQ(hex(out.substr(0, prefix.size() / 2)), prefix) << n;
    EXPECT_EQ(out.size(), prefix.size() / 2 + n) << n;
  }

  const std::vector<std::pair<std::size_t, std::string>> maps = {
      {0, "80"}, {15, "8f"}, {16, "de0010"}, {65535, "deffff"}, {65536, "df00010000"}};
  for (const auto& [n, expected] : maps) {
    w.mapHeader(n);
    EXPECT_EQ(hex(w.take()), expected) << n;
  }
  const std::vector<std::pair<std::size_t, std::string>> arrays = {
      {0, "90"}, {15, "9f"}, {16, "dc0010"}, {65536, "dd00010000"}};
  for (const auto& [n, expected] : arrays) {
    w.arrayHeader(n);
    EXPECT_EQ(hex(w.take()), expected) << n;
  }
}

orv::proxy::Session sampleSession() {
  orv::proxy::Session s;
  s.Port = 50000;
  s.Sn = "SN1";
  s.ClientIp = "1.2.3.4";
  s.IpTime = "21600";
  s.Type = 0;
  s.FlowLimit = 5;
  s.ReturnCode = -999;
  s.IsLimit = true;
  return s;
}

TEST(AuthRecords, SessionAuthIsOneMapOfTheSessionFieldsThenTheAccount) {
  const std::string bytes = orv::proxy::encodeAuthSession(sampleSession(), "alice", "secret");
  EXPECT_EQ(hex(bytes.substr(0, 3)), "de001a");
  // Port 50000 in its shortest form right after the first key; Type always int 64.
  EXPECT_EQ(hex(bytes.substr(3, 8)), hex("\xa4Port\xcd\xc3\x50"));
  EXPECT_NE(bytes.find(unhex("a454797065d30000000000000000")), std::string::npos);
  EXPECT_NE(bytes.find(unhex("a9466c6f774c696d6974d30000000000000005")), std::string::npos);
  EXPECT_NE(bytes.find(unhex("aa52657475726e436f6465d1fc19")), std::string::npos);
  EXPECT_NE(bytes.find(unhex("a749734c696d6974c3")), std::string::npos);

  const auto decoded = nlohmann::ordered_json::from_msgpack(bytes);
  std::vector<std::string> keys;
  for (const auto& [k, v] : decoded.items()) keys.push_back(k);
  const std::vector<std::string> expected = {
      "Port",        "Sn",            "ClientIp",   "Server",        "Country",       "ServerRegion", "State",
      "City",        "SessionId",     "IpTime",     "Type",          "FlowLimit",     "ExpiredTime",  "BindType",
      "PlanTypeKey", "UnlimitServer", "BindStatus", "BindMessage",   "ReturnSession", "ReturnCode",   "AuthDate",
      "IsLimit",     "IpNum",         "ChangeKey",  "Account",       "Password"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(decoded["Account"], "alice");
  EXPECT_EQ(decoded["Password"], "secret");
  EXPECT_EQ(decoded["Server"], "");
}

TEST(AuthRecords, SessionBatchAuthHeadersAndFieldOrder) {
  const auto a = sampleSession();
  auto b = sampleSession();
  b.Sn = "SN2";
  const std::string bytes = orv::proxy::encodeAuthSessionList("SG", false, false, "alice", "pw", {&a, &b});
  EXPECT_EQ(hex(bytes.substr(0, 1)), "86");
  const auto decoded = nlohmann::ordered_json::from_msgpack(bytes);
  std::vector<std::string> keys;
  for (const auto& [k, v] : decoded.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"ServerRegion", "IsLimit", "IsFlow", "Account", "Password", "List"}));
  ASSERT_EQ(decoded["List"].size(), 2u);
  EXPECT_EQ(decoded["List"][1]["Sn"], "SN2");
  const auto list = bytes.find(unhex("a44c69737492de0018"));  // "List", fixarray 2, map 16 of 24
  EXPECT_NE(list, std::string::npos);
}

TEST(Frame, RequestBytes) {
  const std::string frame = orv::rpc::encodeRequest(0, "FeeManager", "SessionAuth", "\x81\xa1" "a\x01");
  EXPECT_EQ(hex(frame.substr(0, 12)), "080000300000000000000000");
  const std::uint32_t length = 16 + 10 + 11 + 4;
  EXPECT_EQ(hex(frame.substr(12, 4)), hex(std::string{0, 0, 0, static_cast<char>(length)}));
  EXPECT_EQ(frame.substr(16), unhex("0000000a") + "FeeManager" + unhex("0000000b") + "SessionAuth" +
                                  unhex("00000000") + unhex("00000004") + "\x81\xa1" "a\x01");
  EXPECT_EQ(hex(orv::rpc::encodeRequest(258, "p", "m", "").substr(4, 8)), "0000000000000102");
}

std::string gzipped(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(compressBound(data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = data.size();
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string textPart(std::string_view t) {
  std::string out = {0, 0, static_cast<char>(t.size() >> 8), static_cast<char>(t.size() & 0xff)};
  return out + std::string(t);
}

// An answer frame as a gateway writes it.
orv::rpc::Result<orv::rpc::Frame> parseAnswer(std::uint8_t type, const std::string& meta, const std::string& payload) {
  const std::string body = textPart("FeeManager") + textPart("SessionAuth") + textPart(meta) + textPart(payload);
  std::string head = {0x08, 0x00, static_cast<char>(type), 0x30, 0, 0, 0, 0, 0, 0, 0, 7};
  head += {0, static_cast<char>(body.size() >> 16), static_cast<char>(body.size() >> 8), static_cast<char>(body.size())};
  auto header = orv::rpc::parseHeader(reinterpret_cast<const std::uint8_t*>(head.data()));
  if (!header) return header.error();
  return orv::rpc::parseBody(*header, body);
}

TEST(Frame, AnswersAreTakenApart) {
  const std::string payload = msgpack({{"Code", 1}});
  auto plain = parseAnswer(0x80, "", payload);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->header.seq, 7u);
  EXPECT_FALSE(plain->header.isError());
  EXPECT_EQ(plain->payload, payload);

  auto zipped = parseAnswer(0x80 | (1 << 2), "", gzipped(payload));
  ASSERT_TRUE(zipped);
  EXPECT_EQ(zipped->payload, payload);

  auto error = parseAnswer(0x81, textPart("__rpc_error__") + textPart("boom"), "");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->header.isError());
  ASSERT_NE(error->meta("__rpc_error__"), nullptr);
  EXPECT_EQ(*error->meta("__rpc_error__"), "boom");
}

TEST(Frame, MalformedAnswersFailTheConnection) {
  std::string head(16, '\0');
  head[0] = 0x09;
  auto magic = orv::rpc::parseHeader(reinterpret_cast<const std::uint8_t*>(head.data()));
  ASSERT_FALSE(magic);
  EXPECT_EQ(magic.error().text, "wrong magic number: 9");

  head = std::string{0x08, 0, static_cast<char>(0x80), 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x01};
  auto huge = orv::rpc::parseHeader(reinterpret_cast<const std::uint8_t*>(head.data()));
  EXPECT_FALSE(huge) << "a body over 16 MiB is refused before it is read";

  auto lines = parseAnswer(0x80, textPart("key-without-value"), "");
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error().text, "wrong metadata lines. some keys or values are missing");

  auto compressor = parseAnswer(0x80 | (2 << 2), "", "x");
  ASSERT_FALSE(compressor);
  EXPECT_EQ(compressor.error().text, "unsupported compressor");

  EXPECT_FALSE(parseAnswer(0x80 | (1 << 2), "", "not gzip"));
  const std::string bomb = gzipped(std::string(orv::rpc::kMaxFrameSize + 1, 'a'));
  EXPECT_LT(bomb.size(), 1u << 20);
  EXPECT_FALSE(parseAnswer(0x80 | (1 << 2), "", bomb)) << "inflating stops at 16 MiB";
  for (const auto& e : {lines.error(), compressor.error()}) EXPECT_EQ(e.kind, orv::rpc::RpcError::Kind::transport);
}

TEST(AuthRecords, AnswersDecodeTolerantly) {
  using orv::rpc::Frame;
  auto frameOf = [](const std::string& payload) {
    Frame f;
    f.header.serializeType = 0x30;
    f.payload = payload;
    return f;
  };
  // Any integer form; unknown keys skipped.
  const std::string wide = unhex("86") + "\xa3Uid" + unhex("cf0000000000000005") + "\xa4" "Code" + unhex("d0fd") + "\xa5IsDec" +
                           unhex("cd0102") + "\xa5IpNum" + unhex("ce00010000") + "\xa4" "Data" + unhex("81a178a179") +
                           "\xa5Other" + unhex("c3");
  auto r = orv::proxy::decodeResponse(frameOf(wide));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Uid, 5);
  EXPECT_EQ(r->Code, -3);
  EXPECT_EQ(r->IsDec, 258);
  EXPECT_EQ(r->IpNum, 65536);
  EXPECT_EQ(r->Data["x"], "y");

  // Keys spelled otherwise leave the fields zero.
  auto other = orv::proxy::decodeResponse(frameOf(msgpack({{"code", 1}, {"ipnum", 3}})));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Code, 0);
  EXPECT_EQ(other->IpNum, 0);

  auto wrongType = orv::proxy::decodeResponse(frameOf(msgpack({{"Code", "1"}})));
  ASSERT_FALSE(wrongType);
  EXPECT_EQ(wrongType.error().kind, orv::rpc::RpcError::Kind::decode);
  EXPECT_FALSE(orv::proxy::decodeResponse(frameOf("\xc1")));

  auto batch = orv::proxy::decodeBatchResponse(frameOf(msgpack(
      nlohmann::json::array({{{"SessionId", "a"}, {"Code", 1}}, {{"SessionId", "b"}, {"Code", -2}, {"Sn", "x"}}}))));
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->size(), 2u);
  EXPECT_EQ((*batch)[1].SessionId, "b");
  EXPECT_EQ((*batch)[1].Code, -2);
}

TEST(AuthRecords, DeeplyNestedAnswersAreRefusedWithoutRecursing) {
  auto frameOf = [](const std::string& payload) {
    orv::rpc::Frame f;
    f.header.serializeType = 0x30;
    f.payload = payload;
    return f;
  };
  // Data holding maps 60 deep still decodes.
  nlohmann::json data = 1;
  for (int i = 0; i < 60; ++i) data = {{"d", data}};
  auto fine = orv::proxy::decodeResponse(frameOf(msgpack({{"Code", 2}, {"Data", data}})));
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->Code, 2);

  // A million nested one-element arrays (one byte each) would overflow the stack.
  const std::string deep(1'000'000, '\x91');
  for (const auto& payload : {deep, "\x81\xa4" "Data" + deep}) {
    auto batch = orv::proxy::decodeBatchResponse(frameOf(payload));
    ASSERT_FALSE(batch);
    EXPECT_EQ(batch.error().kind, orv::rpc::RpcError::Kind::decode);
    EXPECT_FALSE(orv::proxy::decodeResponse(frameOf(payload)));
  }
}

}  // namespace
