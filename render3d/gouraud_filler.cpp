#include "render3d/gouraud_filler.h"

namespace velmora {
namespace {

// An intensity: an 8-bit integer part over a 16-bit fraction, 24 bits that
// wrap as a whole; a 16.16 step contributes its low 24 bits.
constexpr uint32_t kIntensityMask = 0xFFFFFFu;

struct GouraudSpans {
  uint8_t* target;
  uint32_t longIntensity;  // 8.16
  int32_t dI;              // per row along the long edge
  int32_t g;               // per pixel to the right

  void StepLong(uint32_t times) {
    longIntensity = (longIntensity + static_cast<uint32_t>(dI) * times) & kIntensityMask;
  }

  // Starts at the long edge with its running value and walks to the short
  // edge. Columns off the frame are stepped over, not written, so the visible
  // pixels keep the values they would have on a wider screen.
  void Span(int row, Fixed16& shortEdge, Fixed16 longEdge) const {
    const int xa = shortEdge.integer();
    const int xb = longEdge.integer();
    uint8_t* line = target + RowOffsets[static_cast<std::size_t>(row)];
    const uint32_t step = static_cast<uint32_t>(g);
    uint32_t value = longIntensity;
    if (xa >= xb) {
      int x = xb;
      if (x < 0) {
        const int skipped = std::min(xa, -1) - x + 1;
        value = (value + step * static_cast<uint32_t>(skipped)) & kIntensityMask;
        x += skipped;
      }
      for (const int last = std::min(xa, kScreenWidth - 1); x <= last; ++x) {
        line[x] = static_cast<uint8_t>(value >> 16);
        value = (value + step) & kIntensityMask;
      }
    } else {
      int x = xb;
      if (x > kScreenWidth - 1) {
        const int skipped = x - std::max(xa, kScreenWidth) + 1;
        value = (value - step * static_cast<uint32_t>(skipped)) & kIntensityMask;
        x -= skipped;
      }
      for (const int last = std::max(xa, 0); x >= last; --x) {
        line[x] = static_cast<uint8_t>(value >> 16);
        value = (value - step) & kIntensityMask;
      }
    }
  }
};

}  // namespace

void FillGouraud(uint8_t* target, std::array<ScreenPoint, 3> corners,
                 std::array<uint8_t, 3> intensities) {
  SortCornersByRow(corners, intensities);
  const SortedTriangle t = SetUpEdges(corners);
  const int32_t top = intensities[0], middle = intensities[1], bottom = intensities[2];
  const int32_t dI = Slope16(bottom - top, t.rows());
  const int32_t g = SpanGradient(top, middle, dI, t, MiddleRowWidth(t));
  GouraudSpans spans{target, (static_cast<uint32_t>(top) << 16) | kStartFraction, dI, g};
  WalkTriangle(t, spans);
}

}  // namespace velmora
