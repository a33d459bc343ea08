/*
 * Feeds the shared cipher with the engine's own inputs: MdEncode adds a time stamp and 13 random
 * characters to each call, so equal texts are not enciphered from equal inputs. MdDecode returns
 * what could be read and prints an error if there was one.
 */
#include "lib/utils/MDCode.h"

#include <chrono>
#include <random>

#include "TextCipher.h"
#include "lib/Printer.h"

namespace orv::utils {
namespace {

// 63 entries with "W" twice; draws take indices 0..61, so the final entry is never used.
constexpr std::string_view kRandomAlphabet = "mUk5Z1EqatyliD92vOwWsFCRV7QMrbNH6YohKXSJWTp3ABfcnG4LxgI0edPzj8u";
static_assert(kRandomAlphabet.size() == 63);

// One generator per thread, seeded on that thread's first draw, so drawing needs no lock.
std::mt19937_64& generator() {
  thread_local std::mt19937_64 g{std::random_device{}()};
  return g;
}

}  // namespace

std::string GetTime() {
  using namespace std::chrono;
  // A clock at 1000 ms gives "121000".
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 120000;
  return std::to_string(ms);
}

std::string RandStr(std::size_t count) {
  std::uniform_int_distribution<std::size_t> pick(0, kRandomAlphabet.size() - 2);
  std::string out(count, '\0');
  for (auto& c : out) c = kRandomAlphabet[pick(generator())];
  return out;
}

std::string Md5(std::string_view text, bool upper) { return cipher::md5Hex(text, upper); }

std::string MdEncode(std::string_view text, std::string_view key) {
  return cipher::encode(text, key, GetTime(), RandStr(13));
}

std::string MdDecode(std::string_view text, std::string_view key, lib::Printer& out) {
  std::string error;
  std::string plain = cipher::decode(text, key, cipher::Reader::engine, &error);
  if (!error.empty()) out.print(std::move(error));
  return plain;
}

}  // namespace orv::utils
