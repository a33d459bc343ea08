#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "TextCipher.h"
#include "lib/Printer.h"
#include "lib/utils/MDCode.h"

using namespace std::string_literals;
using orv::cipher::Reader;
namespace cipher = orv::cipher;

namespace {

constexpr std::string_view kMainKey = "pyjhtsswi.cde";

// The client's choices: the object's creation time without offset, random codes 32..121.
std::string clientEncode(std::string_view plain, std::string_view key, std::mt19937& rng) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  std::string random(13, ' ');
  for (auto& c : random) c = static_cast<char>(32 + rng() % 90);
  return cipher::encode(plain, key, std::to_string(ms), random);
}

std::size_t expectedLength(std::size_t n) { return 4 * ((4 * ((n + 2) / 3) + 26 + 2) / 3); }

}  // namespace

// Texts worked out by hand from the format: base64(base64(plain) ^ md5hex(t+o+key) + t^o + o^key).
TEST(TextCipher, FixedTimeStampsAndRandomPartsGiveKnownTexts) {
  struct Case {
    std::string plain, key, time, random, text;
  };
  const Case cases[] = {
      {"", "pyjhtsswi.cde", "1765000000000", "AbCdEfGhIjKlM", "cFV1UXVWd1h5WntcfTEbKQwxFTQfIEQoCCg="},
      {"hello", "pyjhtsswi.cde", "1765000120000", "Z9y8X7w6V5u4T", "ByY0F1YhXAxrDk8NaAdHB2QFRQRkKkATUCxEBEE/GxZQMQ=="},
      {"admin@example.com", "pyjhtsswi.cde", "1700000000000", " !\"#$%&'()*+y",
       "OjVrRgBiAHJubw1fBGF6EWMxAl5bClQPERYSExQVFhcYGRobSVBYSEtQVlVQQQdJTxw="},
      {R"({"code":0,"data":{},"msg":"OK"})", "vnRelay", "1234567890123", "0000000000000",
       "V04rWQEHZ14sCF5BeXt5DmBpagwrC0YCUWIUDAc8Kgt7XQ5aNwVGWwMzDAsBAgMEBQYHCAkAAQIDRl5iVVxRSUZeYlVcUQ=="},
      {"a\0b\xff\xfe\0"s, "orvk", "9999999999999", "qwertyuiopasd", "ajB3C0pMV3lITlxLTUBMUFZJWEpdHgUTGRsLAwIAAhcYCw=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cipher::encode(c.plain, c.key, c.time, c.random), c.text);
    EXPECT_EQ(cipher::decode(c.text, c.key, Reader::engine), c.plain);
    EXPECT_EQ(cipher::decode(c.text, c.key, Reader::client), c.plain);
  }
}

// The pieces of the list files' encoder, cut anywhere (a group of three, the key stream's 32
// characters), join to the text of the whole.
TEST(TextCipher, EncoderInPiecesGivesTheTextOfTheWhole) {
  std::mt19937 rng(777);
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 23, 24, 25, 95, 96, 97, 200, 5000}) {
    std::string plain(n, '\0');
    for (auto& c : plain) c = static_cast<char>(rng() % 256);
    SCOPED_TRACE(n);
    cipher::Encoder encoder(kMainKey, "1765000000000", "AbCdEfGhIjKlM");
    std::string text;
    for (std::size_t at = 0; at < n;) {
      const std::size_t piece = std::min<std::size_t>(n - at, rng() % 40);
      encoder.add(std::string_view(plain).substr(at, piece), text);
      at += piece;
    }
    encoder.finish(text);
    EXPECT_EQ(text, cipher::encode(plain, kMainKey, "1765000000000", "AbCdEfGhIjKlM"));
  }
}

// Whole blocks handed to copies ahead of the encoder, as the list files' writer does on several
// threads, in any split and from any point on a block: the texts joined are the whole's text.
TEST(TextCipher, BlocksEncipheredAheadJoinToTheTextOfTheWhole) {
  constexpr std::size_t block = cipher::Encoder::kBlockBytes;
  std::mt19937 rng(4242);
  // The key stream's 32 characters meet the blocks' 12 at every offset within 8 blocks.
  for (std::size_t n : {std::size_t(0), block, 8 * block, 8 * block + 5, 100 * block + 7, std::size_t(5000)}) {
    std::string plain(n, '\0');
    for (auto& c : plain) c = static_cast<char>(rng() % 256);
    SCOPED_TRACE(n);
    cipher::Encoder encoder(kMainKey, "1765000000000", "AbCdEfGhIjKlM");
    std::string text;
    std::size_t at = 0;
    // A few plain bytes first, then back on a block before the blocks go ahead.
    const std::size_t lead = std::min<std::size_t>(n, 2 * block + rng() % block);
    encoder.add(std::string_view(plain).substr(0, lead), text);
    at = lead;
    const std::size_t toBlock = (block - at % block) % block;
    if (at + toBlock <= n) {
      encoder.add(std::string_view(plain).substr(at, toBlock), text);
      at += toBlock;
      ASSERT_TRUE(encoder.onBlock());
      const std::size_t blocks = (n - at) / block;
      for (std::size_t done = 0; done < blocks;) {
        const std::size_t slice = std::min<std::size_t>(blocks - done, 1 + rng() % 11);
        std::string sliceText;
        cipher::Encoder ahead = encoder.ahead(done * block);
        ahead.add(std::string_view(plain).substr(at + done * block, slice * block), sliceText);
        EXPECT_TRUE(ahead.onBlock());
        EXPECT_EQ(sliceText.size(), slice * 16);
        text += sliceText;
        done += slice;
      }
      encoder = encoder.ahead(blocks * block);
      at += blocks * block;
    }
    encoder.add(std::string_view(plain).substr(at), text);
    encoder.finish(text);
    EXPECT_EQ(text, cipher::encode(plain, kMainKey, "1765000000000", "AbCdEfGhIjKlM"));
  }
}

TEST(TextCipher, EngineAndClientReadEachOthersTexts) {
  std::mt19937 rng(12345);
  orv::lib::Printer out;
  for (std::size_t n = 0; n <= 200; ++n) {
    std::string plain(n, '\0');
    for (auto& c : plain) c = static_cast<char>(rng() % 256);
    SCOPED_TRACE(n);
    std::string fromEngine = orv::utils::MdEncode(plain, kMainKey);
    std::string fromClient = clientEncode(plain, kMainKey, rng);
    EXPECT_EQ(fromEngine.size(), expectedLength(n));
    EXPECT_EQ(fromClient.size(), expectedLength(n));
    EXPECT_EQ(cipher::decode(fromEngine, kMainKey, Reader::client), plain);
    EXPECT_EQ(orv::utils::MdDecode(fromClient, kMainKey, out), plain);
    EXPECT_EQ(orv::utils::MdDecode(fromEngine, kMainKey, out), plain);
  }
}

TEST(TextCipher, EngineTextsDifferEachTimeAndCarryTheTimeAhead) {
  std::string a = orv::utils::MdEncode("same", kMainKey);
  std::string b = orv::utils::MdEncode("same", kMainKey);
  EXPECT_NE(a, b);
  // The time part is t ^ o and the random part o ^ key: recover t and check the two-minute lead.
  auto inner = cipher::base64Decode(a, Reader::engine).bytes;
  auto o = cipher::xorWithKey(inner.substr(inner.size() - 13), kMainKey);
  auto t = std::stoll(cipher::xorWithKey(inner.substr(inner.size() - 26, 13), o));
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_GE(t, now + 110000);
  EXPECT_LE(t, now + 121000);
  for (char c : o) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << o;
}

TEST(TextCipher, EngineReaderTurnsBlanksBackIntoPluses) {
  // Find a text with pluses in it; form decoding turns them into blanks.
  std::string text;
  for (long long i = 100000000000; text.find('+') == std::string::npos; ++i) {
    std::string random = std::to_string(i);
    random.insert(random.begin(), 'R');
    text = cipher::encode("plus test", kMainKey, "1765000000000", random);
  }
  std::string blanked = text;
  for (auto& c : blanked)
    if (c == '+') c = ' ';
  EXPECT_EQ(cipher::decode(blanked, kMainKey, Reader::engine), "plus test");
  EXPECT_NE(cipher::decode(blanked, kMainKey, Reader::client), "plus test");
}

TEST(TextCipher, MalformedTextsNeverFail) {
  const std::string good = cipher::encode("payload", kMainKey, "1765000000000", "AbCdEfGhIjKlM");
  struct Case {
    std::string text;
    Reader reader;
    std::string plain;
    std::string error;  // engine reader only
  };
  const Case cases[] = {
      {"", Reader::engine, "", ""},
      {"", Reader::client, "", ""},
      // 25 decoded bytes: below the two 13-byte parts plus nothing is too short.
      {cipher::base64Encode(std::string(25, 'x')), Reader::engine, "", ""},
      {cipher::base64Encode(std::string(25, 'x')), Reader::client, "", ""},
      // Junk after a complete text: the engine keeps the groups before it and reports the position.
      {good + "!!", Reader::engine, "payload", "illegal base64 data at input byte " + std::to_string(good.size())},
      {good + "!!", Reader::client, "payload", ""},
      // Line breaks are skipped by the engine; the client stops at them, which only cuts trailing ones.
      {good.substr(0, 8) + "\r\n" + good.substr(8) + "\n", Reader::engine, "payload", ""},
      {good + "\r\n  ", Reader::client, "payload", ""},
      // A blank inside a text cuts it for the client.
      {good.substr(0, 8) + " " + good.substr(8), Reader::client, "", ""},
      // A wrong key gives a wrong text, never an error.
      {"QUJD", Reader::engine, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(cipher::decode(c.text, kMainKey, c.reader, &error), c.plain);
    if (c.reader == Reader::engine) {
      EXPECT_EQ(error, c.error);
    }
  }
  EXPECT_NE(cipher::decode(good, "vnRelay", Reader::engine), "payload");
}

TEST(TextCipher, Base64ReadersFollowTheirOwnRules) {
  struct Case {
    std::string text;
    std::string engine, engineError, client;
  };
  const Case cases[] = {
      {"QUJD", "ABC", "", "ABC"},
      {"QUI=", "AB", "", "AB"},
      {"QQ==", "A", "", "A"},
      {"QUI", "", "illegal base64 data at input byte 3", "AB"},
      {"QQ", "", "illegal base64 data at input byte 2", "A"},
      {"Q", "", "illegal base64 data at input byte 1", ""},
      {"QUJDQ", "ABC", "illegal base64 data at input byte 5", "ABC"},
      {"QQ==QUJD", "A", "illegal base64 data at input byte 4", "A"},
      {"Q===", "", "illegal base64 data at input byte 1", ""},
      {"QU=D", "", "illegal base64 data at input byte 3", "A"},
      {"QUJD\nQUJD", "ABCABC", "", "ABC"},
      {"QUJD*QUJD", "ABC", "illegal base64 data at input byte 4", "ABC"},
      {"AAA\0"s, "", "illegal base64 data at input byte 3", "\0\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto e = cipher::base64Decode(c.text, Reader::engine);
    EXPECT_EQ(e.bytes, c.engine);
    EXPECT_EQ(e.error, c.engineError);
    EXPECT_EQ(cipher::base64Decode(c.text, Reader::client).bytes, c.client);
    EXPECT_TRUE(cipher::base64Decode(c.text, Reader::client).error.empty());
  }
  EXPECT_EQ(cipher::base64Encode("\0\xff\x10"s), "AP8Q");
}

TEST(TextCipher, XorAndDigest) {
  EXPECT_EQ(cipher::xorWithKey("", "k"), "");
  EXPECT_EQ(cipher::xorWithKey("abc", ""), "");
  EXPECT_EQ(cipher::xorWithKey("\0\0\0"s, "ab"), "aba");
  EXPECT_EQ(cipher::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(orv::utils::Md5("a\0b"s, true), "70350F6027BCE3713F6B76473084309B");
}
