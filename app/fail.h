// The three programs' way of saying what went wrong: one line on stderr, after
// the program's name as it was started (argv[0] without its folder).
#pragma once

#include <errno.h>  // program_invocation_short_name (glibc sets it from argv[0])

#include <cstdio>
#include <string>

namespace app {

inline const char* ProgramName() { return program_invocation_short_name; }

// What went to stdout first stays first, when both go to one pipe or file.
inline void Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", ProgramName(), message.c_str());
}

}  // namespace app
