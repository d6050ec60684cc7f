#include "render3d/texture_filler.h"

namespace velmora {
namespace {

// The span's state in packed form: R holds u's integer byte, v's integer byte
// and, above them, the v fraction, so that the low 16 bits of R are the texel
// address; F is the u fraction. A carry out of u's byte runs into v's byte,
// and a carry out of R into v's byte again: these cross-carries are part of
// how the mapping looks.
struct TexelWalk {
  uint32_t r;
  uint16_t f;
};

struct TexelSteps {
  uint32_t packed;     // (low 16 bits of gV) << 16 | high 16 bits of gU
  uint16_t uFraction;  // low 16 bits of gU
  uint8_t vInteger;    // bits 16..23 of gV
};

uint32_t WithVByte(uint32_t r, uint32_t vByte) {
  return (r & 0xFFFF00FFu) | ((vByte & 0xFFu) << 8);
}

void StepRight(TexelWalk& s, const TexelSteps& k) {
  const uint32_t fraction = static_cast<uint32_t>(s.f) + k.uFraction;
  s.f = static_cast<uint16_t>(fraction);
  const uint64_t sum = uint64_t{s.r} + k.packed + (fraction >> 16);
  s.r = static_cast<uint32_t>(sum);
  const auto carry = static_cast<uint32_t>(sum >> 32);
  s.r = WithVByte(s.r, (s.r >> 8) + k.vInteger + carry);
}

void StepLeft(TexelWalk& s, const TexelSteps& k) {
  const uint32_t borrowF = s.f < k.uFraction ? 1u : 0u;
  s.f = static_cast<uint16_t>(s.f - k.uFraction);
  const uint64_t subtrahend = uint64_t{k.packed} + borrowF;
  const uint32_t borrowR = uint64_t{s.r} < subtrahend ? 1u : 0u;
  s.r = static_cast<uint32_t>(uint64_t{s.r} - subtrahend);
  s.r = WithVByte(s.r, (s.r >> 8) - k.vInteger - borrowR);
}

struct TextureSpans {
  uint8_t* target;
  const uint8_t* texels;
  Fixed16 u;  // long-edge values
  Fixed16 v;
  int32_t dU;
  int32_t dV;
  int32_t gV;  // the v fraction of R starts from gV's low half
  TexelSteps steps;

  void StepLong(uint32_t times) {
    u.Advance(dU, times);
    v.Advance(dV, times);
  }

  [[nodiscard]] TexelWalk Begin() const {
    const uint32_t r = (static_cast<uint32_t>(u.integer()) & 0xFFu) |
                       ((static_cast<uint32_t>(v.integer()) & 0xFFu) << 8) |
                       (static_cast<uint32_t>(gV) << 16);
    return TexelWalk{r, u.fraction()};
  }

  // Columns off the frame are stepped over without writing. A leftward span
  // whose short edge lies left of column 0 moves that edge to column 0 for
  // good (it keeps stepping from there until the lower half resets it).
  void Span(int row, Fixed16& shortEdge, Fixed16 longEdge) const {
    uint8_t* line = target + RowOffsets[static_cast<std::size_t>(row)];
    int xa = shortEdge.integer();
    const int xb = longEdge.integer();
    TexelWalk s = Begin();
    if (xa >= xb) {
      int x = xb;
      for (; x < 0 && x <= xa; ++x) StepRight(s, steps);
      for (const int last = std::min(xa, kScreenWidth - 1); x <= last; ++x) {
        line[x] = texels[s.r & 0xFFFFu];
        StepRight(s, steps);
      }
    } else {
      if (xa < 0) {
        shortEdge.setInteger(0);
        xa = 0;
      }
      int x = xb;
      for (; x > kScreenWidth - 1 && x >= xa; --x) StepLeft(s, steps);
      for (; x >= xa; --x) {
        line[x] = texels[s.r & 0xFFFFu];
        StepLeft(s, steps);
      }
    }
  }
};

}  // namespace

void FillTexture(uint8_t* target, std::array<ScreenPoint, 3> corners,
                 std::array<TexCoord, 3> coords, const uint8_t* texture) {
  SortCornersByRow(corners, coords);
  const SortedTriangle t = SetUpEdges(corners);
  const TexCoord top = coords[0], middle = coords[1], bottom = coords[2];
  const int32_t dU = Slope16(bottom.u - top.u, t.rows());
  const int32_t dV = Slope16(bottom.v - top.v, t.rows());
  const int32_t width = MiddleRowWidth(t);
  const int32_t gU = SpanGradient(top.u, middle.u, dU, t, width);
  const int32_t gV = SpanGradient(top.v, middle.v, dV, t, width);
  const auto gUBits = static_cast<uint32_t>(gU);
  const auto gVBits = static_cast<uint32_t>(gV);
  const TexelSteps steps{(gVBits << 16) | (gUBits >> 16), static_cast<uint16_t>(gUBits),
                         static_cast<uint8_t>(gVBits >> 16)};
  TextureSpans spans{
      target, texture + kTexelDataOffset, Fixed16::Start(top.u), Fixed16::Start(top.v), dU, dV, gV,
      steps};
  WalkTriangle(t, spans);
}

}  // namespace velmora
