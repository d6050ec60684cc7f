#include "app/version.h"

#include "app/fail.h"

namespace app {

// VELMORA_VERSION comes from the build, on this file alone (app/CMakeLists.txt).
std::string VersionLine() { return std::string(ProgramName()) + " " + VELMORA_VERSION; }

}  // namespace app
