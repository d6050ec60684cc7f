// The three programs' way of saying what went wrong: one line on stderr, after
// the program's name as it was started (argv[0] without its folder).
#pragma once

#include <errno.h>  // program_invocation_short_name (glibc sets it from argv[0])

#include <cstdio>
#include <exception>
#include <string>

#include "app/exit_status.h"

namespace app {

inline const char* ProgramName() { return program_invocation_short_name; }

// What went to stdout first stays first, when both go to one pipe or file.
inline void Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", ProgramName(), message.c_str());
}

// A program's main: `run`, with anything it lets through (CLI11's
// declarations, an allocation) still ending in one line and kExitFailure,
// not std::terminate.
inline int RunMain(int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitFailure;
  }
}

}  // namespace app
