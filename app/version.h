// The version of the three programs: project(VERSION) in CMakeLists.txt, the
// one place it is written.
#pragma once

#include <string>

namespace app {

// "velmora 0.1.0": the program's name and the version, as --version prints it.
std::string VersionLine();

}  // namespace app
