// velmora's command line, as parsed: what the run shows, records and emulates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/view_scaling.h"
#include "pc/pc.h"

namespace app {

struct Options {
  bool headless = false;
  bool fullscreen = false;
  host::ScaleMode scale = host::ScaleMode::Sharp;
  bool stats = false;
  bool benchmark = false;
  std::optional<std::string> answers;
  std::string assets;
  std::string framesDir;
  std::string frameLog;
  std::string eventLog;
  std::string wav;
  std::string video;
  uint16_t gusPort = 0x220;
  uint16_t startScene = 0;
  uint32_t lowMemory = pc::kDefaultLowMemory;
  double timeLimit = 0;
};

// Reads the command line into `options`. A status when the program ends here:
// after --help, or after one line on what is wrong with the command line.
[[nodiscard]] std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace app
