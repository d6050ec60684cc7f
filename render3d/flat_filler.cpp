#include "render3d/flat_filler.h"

#include <cstring>

namespace velmora {
namespace {

struct FlatSpans {
  uint8_t* target;
  uint8_t colour;

  void Span(int row, Fixed16& shortEdge, Fixed16 longEdge) const {
    int left = std::min(shortEdge.integer(), longEdge.integer());
    int right = std::max(shortEdge.integer(), longEdge.integer());
    if (right > kScreenWidth - 1) {
      right = kScreenWidth - 1;
      if (left > kScreenWidth - 1) return;
    }
    if (left < 0) {
      left = 0;
      if (right < 0) return;
    }
    std::memset(target + RowOffsets[static_cast<std::size_t>(row)] + left, colour,
                static_cast<std::size_t>(right - left + 1));
  }
  void StepLong(uint32_t) const {}
};

}  // namespace

void FillFlat(uint8_t* target, std::array<ScreenPoint, 3> corners, uint8_t colour) {
  std::array<int, 3> none{};
  SortCornersByRow(corners, none);
  FlatSpans spans{target, colour};
  WalkTriangle(SetUpEdges(corners), spans);
}

}  // namespace velmora
