// Where the picture goes in the window: always at 4:3 (as a VGA monitor
// shows 320x200, 320x400 and 720x400 alike), centred, black bars around.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

enum class ScaleMode {
  Sharp,    // nearest to an integer multiple, then linear to the window
  Integer,  // whole multiples per axis only, the aspect as near 4:3 as they allow
  Linear,   // linear straight to the window
};

[[nodiscard]] std::optional<ScaleMode> ParseScaleMode(const std::string& name);

struct ViewRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

struct ScalePlan {
  ViewRect dest;        // where the picture lands in the window
  uint32_t stageW = 0;  // the integer-multiple stage (Sharp only; 0: none)
  uint32_t stageH = 0;
  bool linear = false;  // whether the last step filters
};

// The largest 4:3 rectangle inside the output, centred.
ViewRect Fit4By3(uint32_t outW, uint32_t outH);
ScalePlan PlanScale(ScaleMode mode, uint32_t srcW, uint32_t srcH, uint32_t outW, uint32_t outH);

}  // namespace host
