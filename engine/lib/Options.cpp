/*
 * Callers bind option names to their own variables, and parse() writes into those variables as it
 * walks the arguments, so the pointers must stay valid until it returns. When it reports an error,
 * the options before the bad one have already been stored. A repeated option overwrites the
 * earlier value.
 */
#include "lib/Options.h"

#include <charconv>
#include <string_view>

namespace orv::lib {

void Options::text(std::string name, std::string* into) { texts_[std::move(name)] = into; }

void Options::integer(std::string name, std::int64_t* into, std::int64_t max) {
  integers_[std::move(name)] = {into, max};
}

Options::Outcome Options::parse(int argc, const char* const* argv, std::string& message) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") break;
    std::string_view body = arg.substr(arg[1] == '-' ? 2 : 1);
    if (body.empty() || body[0] == '-' || body[0] == '=') {
      message = "bad option syntax: " + std::string(arg);
      return Outcome::error;
    }
    auto eq = body.find('=');
    std::string name(body.substr(0, eq));
    // Only the bare form asks for help; "-help=x" goes through the lookup like other options.
    if (eq == std::string_view::npos && (name == "h" || name == "help")) return Outcome::help;
    bool known = texts_.contains(name) || integers_.contains(name);
    if (!known) {
      message = "option provided but not defined: -" + name;
      return Outcome::error;
    }
    if (eq == std::string_view::npos) {
      message = "option needs a value: -" + name + "=...";
      return Outcome::error;
    }
    std::string_view value = body.substr(eq + 1);
    if (auto t = texts_.find(name); t != texts_.end()) {
      *t->second = std::string(value);
    } else {
      const auto& target = integers_.at(name);
      std::int64_t n = 0;
      // from_chars takes no plus sign, so one is cut off first: "+5" gives 5, while "++5" is
      // refused below.
      std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (digits.empty() || digits.starts_with("+") || end != digits.data() + digits.size() ||
          ec == std::errc::invalid_argument) {
        message = "invalid value \"" + std::string(value) + "\" for option -" + name + ": not a decimal integer";
        return Outcome::error;
      }
      // On overflow from_chars leaves n at 0 but still moves past the digits, so the error code
      // has to be tested beside the limit.
      if (ec == std::errc::result_out_of_range || n > target.max) {
        message = "invalid value \"" + std::string(value) + "\" for option -" + name + ": out of range";
        return Outcome::error;
      }
      *target.into = n;
    }
    given_.insert(name);
  }
  return Outcome::ok;
}

}  // namespace orv::lib
