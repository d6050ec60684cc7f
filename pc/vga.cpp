#include "pc/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/vga_chain4.h"

namespace pc {
namespace {

// Frame period as a fraction of timer ticks: 1,193,182 * 800 * 449 / 25,175,000.
constexpr uint64_t kFrameNumerator = kPitHz * 800u * 449u;
constexpr uint64_t kFrameDenominator = 25175000u;

constexpr uint32_t kTextColumns = 80;
constexpr uint32_t kTextRows = 25;
constexpr uint8_t kTextAttribute = 0x07;

// The 64 colours of the EGA palette (bits: 0 blue, 1 green, 2 red, 3..5 the
// same at a third of the intensity), which the BIOS loads for text mode.
void LoadEgaPalette(Vga& vga) {
  for (uint32_t i = 0; i < 64; ++i) {
    const auto level = [i](uint32_t high, uint32_t low) {
      return static_cast<uint8_t>(((i >> high) & 1u) * 42u + ((i >> low) & 1u) * 21u);
    };
    vga.dac[i * 3 + 0] = level(2, 5);
    vga.dac[i * 3 + 1] = level(1, 4);
    vga.dac[i * 3 + 2] = level(0, 3);
  }
}

// Which DAC entry each of the 16 text colours shows (the attribute
// controller's default palette).
constexpr uint8_t kTextColourToDac[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The BIOS's 256-colour palette: the 16 text colours, 16 greys, then 9 rings
// of 24 hues (three intensities by three saturations), then 8 blacks.
void LoadDefault256Palette(Vga& vga) {
  std::array<uint8_t, 768> ega{};
  {
    Vga tmp;
    LoadEgaPalette(tmp);
    ega = tmp.dac;
  }
  std::fill(vga.dac.begin(), vga.dac.end(), 0);
  for (uint32_t c = 0; c < 16; ++c) {
    std::memcpy(&vga.dac[c * 3], &ega[kTextColourToDac[c] * 3u], 3);
  }
  constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (uint32_t g = 0; g < 16; ++g) {
    for (uint32_t k = 0; k < 3; ++k) vga.dac[(16 + g) * 3 + k] = kGreys[g];
  }
  // Each ring walks the hue circle in 24 steps over five levels.
  constexpr uint8_t kRing[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  constexpr uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  uint32_t colour = 32;
  for (const auto& levels : kLevels) {
    for (const auto& hue : kRing) {
      for (uint32_t k = 0; k < 3; ++k) vga.dac[colour * 3 + k] = levels[hue[k]];
      ++colour;
    }
  }
}

void ClearPlanes(Vga& vga) {
  for (auto& plane : vga.planes) std::fill(plane.begin(), plane.end(), 0);
}

void ClearText(Vga& vga) {
  for (uint32_t cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    vga.planes[0][cell] = ' ';
    vga.planes[1][cell] = kTextAttribute;
  }
}

void ScrollText(Vga& vga) {
  const uint32_t rowCells = kTextColumns;
  for (uint32_t p = 0; p < 2; ++p) {
    std::memmove(vga.planes[p].data(), vga.planes[p].data() + rowCells, rowCells * (kTextRows - 1));
  }
  for (uint32_t cell = rowCells * (kTextRows - 1); cell < rowCells * kTextRows; ++cell) {
    vga.planes[0][cell] = ' ';
    vga.planes[1][cell] = kTextAttribute;
  }
}

// Chain-4 takes the plane from the two low address bits and keeps the address
// as it is within the plane, so only every fourth byte of a plane is used;
// the CRT controller's doubleword addressing reads exactly those bytes.
uint32_t Chain4Address(uint32_t offset) { return offset & 0xFFFCu; }

}  // namespace

void VgaWrite(Vga& vga, uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: vga.seqIndex = value & 7; break;
    case 0x3C5: vga.seq[vga.seqIndex] = value; break;
    case 0x3CE: vga.gcIndex = value & 15; break;
    case 0x3CF: vga.gc[vga.gcIndex] = value; break;
    case 0x3D4: vga.crtcIndex = value & 31; break;
    case 0x3D5: vga.crtc[vga.crtcIndex] = value; break;
    case 0x3C7:
      vga.dacReadIndex = value;
      vga.dacReadComponent = 0;
      break;
    case 0x3C8:
      vga.dacWriteIndex = value;
      vga.dacWriteComponent = 0;
      break;
    case 0x3C9:
      vga.dac[vga.dacWriteIndex * 3u + vga.dacWriteComponent] = value & 0x3F;
      if (++vga.dacWriteComponent == 3) {
        vga.dacWriteComponent = 0;
        ++vga.dacWriteIndex;  // wraps from 255 to 0 as the DAC does
      }
      break;
    default: break;
  }
}

uint8_t VgaRead(Vga& vga, uint16_t port) {
  switch (port) {
    case 0x3C4: return vga.seqIndex;
    case 0x3C5: return vga.seq[vga.seqIndex];
    case 0x3CE: return vga.gcIndex;
    case 0x3CF: return vga.gc[vga.gcIndex];
    case 0x3D4: return vga.crtcIndex;
    case 0x3D5: return vga.crtc[vga.crtcIndex];
    case 0x3C8: return vga.dacWriteIndex;
    case 0x3C9: {
      const uint8_t v = vga.dac[vga.dacReadIndex * 3u + vga.dacReadComponent];
      if (++vga.dacReadComponent == 3) {
        vga.dacReadComponent = 0;
        ++vga.dacReadIndex;
      }
      return v;
    }
    default: return 0xFF;
  }
}

bool VgaTextMode(const Vga& vga) { return (vga.gc[6] & 1) == 0; }
bool VgaChain4(const Vga& vga) { return (vga.seq[4] & 0x08) != 0; }

void VgaScreenWrite(Vga& vga, uint32_t offset, const uint8_t* source, uint32_t count) {
  const uint8_t mask = vga.seq[2] & 0x0F;
  // The planes' addresses held apart from the vectors: a byte store may alias
  // anything, and would make every iteration fetch them again.
  uint8_t* const planes[4] = {vga.planes[0].data(), vga.planes[1].data(), vga.planes[2].data(),
                              vga.planes[3].data()};
  if (VgaChain4(vga)) {
    uint32_t i = 0;
    if (mask == 0x0F) {
      // Every plane enabled, the common case: from the first doubleword
      // boundary on, four bytes go to the four planes at one address.
      for (; i < count && ((offset + i) & 3) != 0; ++i) {
        const uint32_t o = (offset + i) & 0xFFFF;
        planes[o & 3][Chain4Address(o)] = source[i];
      }
      i += VgaChain4Blocks(planes, offset + i, source + i, count - i);
      for (; i + 4 <= count; i += 4) {
        const uint32_t a = (offset + i) & 0xFFFC;
        planes[0][a] = source[i];
        planes[1][a] = source[i + 1];
        planes[2][a] = source[i + 2];
        planes[3][a] = source[i + 3];
      }
    }
    for (; i < count; ++i) {
      const uint32_t o = (offset + i) & 0xFFFF;
      const uint32_t plane = o & 3;
      if ((mask >> plane) & 1u) planes[plane][Chain4Address(o)] = source[i];
    }
    return;
  }
  for (uint32_t p = 0; p < 4; ++p) {
    if ((mask >> p) & 1u) {
      uint8_t* const plane = planes[p];
      const uint32_t start = offset & 0xFFFF;
      const uint32_t first = std::min(count, kPlaneSize - start);  // up to the window's end
      std::memcpy(plane + start, source, first);
      for (uint32_t i = first; i < count; ++i) plane[(offset + i) & 0xFFFF] = source[i];
    }
  }
}

void VgaScreenRead(const Vga& vga, uint32_t offset, uint8_t* destination, uint32_t count) {
  const uint32_t readPlane = vga.gc[4] & 3;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t o = (offset + i) & 0xFFFF;
    destination[i] =
        VgaChain4(vga) ? vga.planes[o & 3][Chain4Address(o)] : vga.planes[readPlane][o];
  }
}

void VgaSetMode(Vga& vga, uint8_t mode) {
  vga.biosMode = mode;
  vga.seq.fill(0);
  vga.crtc.fill(0);
  vga.gc.fill(0);
  vga.seq[2] = 0x0F;
  vga.crtc[0x17] = 0xA3;
  // Both modes show 80 character clocks and 400 scan lines (vertical display
  // end 18Fh: 12h holds the low byte, 07h bits 1 and 6 bits 8 and 9).
  vga.crtc[0x01] = 0x4F;
  vga.crtc[0x07] = 0x1F;
  vga.crtc[0x12] = 0x8F;
  ClearPlanes(vga);
  if (mode == 0x13) {
    vga.seq[4] = 0x0E;      // chain-4, odd/even off, extended memory
    vga.crtc[0x09] = 0x41;  // each line scanned twice: 200 lines
    vga.crtc[0x13] = 0x28;
    vga.crtc[0x14] = 0x40;  // doubleword addressing
    vga.gc[5] = 0x40;
    vga.gc[6] = 0x05;  // graphics at A0000h
    LoadDefault256Palette(vga);
  } else {
    vga.seq[4] = 0x02;
    vga.crtc[0x09] = 0x4F;  // 16-line characters
    vga.crtc[0x13] = 0x28;
    vga.crtc[0x14] = 0x1F;
    vga.gc[5] = 0x10;
    vga.gc[6] = 0x0E;  // text at B8000h
    std::fill(vga.dac.begin(), vga.dac.end(), 0);
    LoadEgaPalette(vga);
    ClearText(vga);
  }
  vga.dacWriteIndex = 0;
  vga.dacWriteComponent = 0;
  vga.cursorRow = 0;
  vga.cursorColumn = 0;
}

void VgaTeletype(Vga& vga, uint8_t character) {
  switch (character) {
    case 0x07: return;
    case 0x08:
      if (vga.cursorColumn > 0) --vga.cursorColumn;
      return;
    case 0x0D: vga.cursorColumn = 0; return;
    case 0x0A: break;
    default: {
      const uint32_t cell = vga.cursorRow * kTextColumns + vga.cursorColumn;
      vga.planes[0][cell] = character;
      if (++vga.cursorColumn < kTextColumns) return;
      vga.cursorColumn = 0;
      break;
    }
  }
  if (vga.cursorRow + 1u < kTextRows) {
    ++vga.cursorRow;
  } else {
    ScrollText(vga);
  }
}

Ticks RetraceStart(uint64_t n) { return n * kFrameNumerator / kFrameDenominator; }

uint64_t RetraceNumberAt(Ticks now) {
  // The largest n with n * num / den <= now, i.e. n * num < (now + 1) * den.
  return ((now + 1) * kFrameDenominator - 1) / kFrameNumerator;
}

bool InRetrace(Ticks now) {
  const uint64_t n = RetraceNumberAt(now);
  return n >= 1 && now < RetraceStart(n) + kRetraceTicks;
}

Ticks NextRetraceEdge(Ticks now) {
  const uint64_t n = RetraceNumberAt(now);
  if (n >= 1 && now < RetraceStart(n) + kRetraceTicks) return RetraceStart(n) + kRetraceTicks;
  return RetraceStart(n + 1);
}

}  // namespace pc
