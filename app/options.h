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

// One line on stderr, after the program's name: every refusal and failure of velmora.
void Fail(const std::string& message);

}  // namespace app
