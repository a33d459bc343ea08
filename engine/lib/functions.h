#pragma once
// Small helpers of the engine that need the operating system.
#include <string>
#include <vector>

namespace orv::lib {

struct ProgramResult {
  std::string output;  // standard output, at most kMaxProgramOutput bytes
  std::string error;   // empty when the program ran and ended with status 0
};

inline constexpr std::size_t kMaxProgramOutput = 1024 * 1024;

// Runs a program found on the search path with these arguments, no shell in between, standard
// input empty and standard error discarded, and waits for it. Blocking: call it on the thread pool.
ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace orv::lib
