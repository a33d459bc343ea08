#pragma once
// Command-line options of the form -name=value (or --name=value). Parsing stops at the first
// argument that is no option ("--" ends the options and is dropped); the rest is ignored.
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace orv::lib {

class Options {
 public:
  enum class Outcome { ok, help, error };

  void text(std::string name, std::string* into);
  // Decimal integers only; values above max are refused, never cut down to fit.
  void integer(std::string name, std::int64_t* into, std::int64_t max = std::numeric_limits<std::int64_t>::max());

  // On error, message holds one line that says what was wrong.
  Outcome parse(int argc, const char* const* argv, std::string& message);
  bool given(const std::string& name) const { return given_.contains(name); }

 private:
  struct Integer {
    std::int64_t* into;
    std::int64_t max;
  };
  std::map<std::string, std::string*> texts_;
  std::map<std::string, Integer> integers_;
  std::set<std::string> given_;
};

}  // namespace orv::lib
