// velmora's way of saying what went wrong: one line on stderr, after the
// program's name, for every refusal and failure.
#pragma once

#include <cstdio>
#include <string>

namespace app {

inline void Fail(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\n", message.c_str());
}

}  // namespace app
