// The VGA as the demo programs it: DAC, input status, sequencer, CRT
// controller, graphics controller, and 256 KB of screen memory in four planes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/clock.h"

namespace pc {

inline constexpr uint32_t kPlaneSize = 0x10000;

struct Vga {
  std::array<uint8_t, 768> dac{};  // 6-bit red, green, blue per colour
  uint8_t dacWriteIndex = 0;
  uint8_t dacWriteComponent = 0;
  uint8_t dacReadIndex = 0;
  uint8_t dacReadComponent = 0;

  uint8_t seqIndex = 0;
  std::array<uint8_t, 8> seq{};
  uint8_t crtcIndex = 0;
  std::array<uint8_t, 32> crtc{};
  uint8_t gcIndex = 0;
  std::array<uint8_t, 16> gc{};

  std::array<std::vector<uint8_t>, 4> planes{
      std::vector<uint8_t>(kPlaneSize), std::vector<uint8_t>(kPlaneSize),
      std::vector<uint8_t>(kPlaneSize), std::vector<uint8_t>(kPlaneSize)};

  uint8_t biosMode = 0x03;  // the mode last set through the BIOS
  uint8_t cursorRow = 0;
  uint8_t cursorColumn = 0;
};

// Register writes and reads of ports 3C4h/3C5h, 3CEh/3CFh, 3D4h/3D5h, 3C7h..3C9h.
void VgaWrite(Vga& vga, uint16_t port, uint8_t value);
uint8_t VgaRead(Vga& vga, uint16_t port);

bool VgaTextMode(const Vga& vga);
bool VgaChain4(const Vga& vga);

// The 64 KB window at 0xA0000 through the sequencer's addressing.
void VgaScreenWrite(Vga& vga, uint32_t offset, const uint8_t* source, uint32_t count);
void VgaScreenRead(const Vga& vga, uint32_t offset, uint8_t* destination, uint32_t count);

// The BIOS mode set: registers, default palette, cleared memory, cursor home.
void VgaSetMode(Vga& vga, uint8_t mode);
// BIOS teletype output in text mode: bell, backspace, CR, LF, wrap, scroll.
void VgaTeletype(Vga& vga, uint8_t character);

// Vertical retrace timing at 70.086 Hz (25.175 MHz dot clock, 800 x 449).
// Retrace n (n >= 1) starts at RetraceStart(n) and lasts kRetraceTicks.
Ticks RetraceStart(uint64_t n);
inline constexpr Ticks kRetraceTicks = 76;  // two scan lines
bool InRetrace(Ticks now);
// The number of the latest retrace that started at or before now (0: none yet).
uint64_t RetraceNumberAt(Ticks now);
// The first retrace edge (start or end) strictly after now.
Ticks NextRetraceEdge(Ticks now);

}  // namespace pc
