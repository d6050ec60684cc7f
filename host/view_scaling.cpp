#include "host/view_scaling.h"

#include <algorithm>

namespace host {
namespace {

ViewRect Centred(uint32_t w, uint32_t h, uint32_t outW, uint32_t outH) {
  return {static_cast<int32_t>((outW - std::min(w, outW)) / 2),
          static_cast<int32_t>((outH - std::min(h, outH)) / 2), static_cast<int32_t>(w),
          static_cast<int32_t>(h)};
}

uint32_t CeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// Whole factors per axis: the largest horizontal one that fits, with the
// vertical one that brings the shape nearest to 4:3.
std::optional<ScalePlan> IntegerPlan(uint32_t srcW, uint32_t srcH, uint32_t outW, uint32_t outH) {
  for (uint32_t kx = outW / srcW; kx >= 1; --kx) {
    // ky = round(kx * 3 srcW / (4 srcH))
    const uint64_t num = uint64_t{kx} * 3 * srcW;
    const uint64_t den = uint64_t{4} * srcH;
    const auto ky = static_cast<uint32_t>(std::max<uint64_t>(1, (2 * num + den) / (2 * den)));
    if (uint64_t{ky} * srcH <= outH) {
      return ScalePlan{Centred(kx * srcW, ky * srcH, outW, outH), 0, 0, false};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ScaleMode> ParseScaleMode(const std::string& name) {
  if (name == "sharp") return ScaleMode::Sharp;
  if (name == "integer") return ScaleMode::Integer;
  if (name == "linear") return ScaleMode::Linear;
  return std::nullopt;
}

ViewRect Fit4By3(uint32_t outW, uint32_t outH) {
  uint32_t w = outW;
  uint32_t h = static_cast<uint32_t>((uint64_t{outW} * 3 + 2) / 4);
  if (h > outH) {
    h = outH;
    w = static_cast<uint32_t>((uint64_t{outH} * 4 + 1) / 3);
  }
  return Centred(w, h, outW, outH);
}

ScalePlan PlanScale(ScaleMode mode, uint32_t srcW, uint32_t srcH, uint32_t outW, uint32_t outH) {
  const ViewRect fit = Fit4By3(outW, outH);
  if (srcW == 0 || srcH == 0 || fit.w == 0 || fit.h == 0) return {fit, 0, 0, false};
  switch (mode) {
    case ScaleMode::Linear: return {fit, 0, 0, true};
    case ScaleMode::Integer:
      // A window smaller than the picture: shrink to fit, unfiltered.
      return IntegerPlan(srcW, srcH, outW, outH).value_or(ScalePlan{fit, 0, 0, false});
    case ScaleMode::Sharp: break;
  }
  const uint32_t stageW = srcW * std::max(1u, CeilDiv(static_cast<uint32_t>(fit.w), srcW));
  const uint32_t stageH = srcH * std::max(1u, CeilDiv(static_cast<uint32_t>(fit.h), srcH));
  return {fit, stageW, stageH, true};
}

}  // namespace host
