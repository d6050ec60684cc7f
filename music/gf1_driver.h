// The sound card driver: every way the player talks to the GF1, as port
// accesses in a fixed order through the machine.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace velmora {

// The card's ports: the base port (set before GfInit) and the five voice
// ports that GfInit computes from it.
struct GfState {
  uint16_t basePort = 0x220;
  uint16_t voiceSelectPort = 0;     // B+102h
  uint16_t registerSelectPort = 0;  // B+103h
  uint16_t dataLowPort = 0;         // B+104h
  uint16_t dataHighPort = 0;        // B+105h
  uint16_t dramPort = 0;            // B+107h
};

// The voices GfInit asks the card to service: their number sets the card's
// output rate.
inline constexpr uint8_t kPlayerVoices = 18;

// GF1 registers the driver writes.
enum GfRegister : uint8_t {
  kGfVoiceControl = 0x00,
  kGfFrequency = 0x01,
  kGfLoopStart = 0x02,  // high; low is 03h
  kGfEnd = 0x04,        // high; low is 05h
  kGfRampRate = 0x06,
  kGfRampStart = 0x07,
  kGfRampEnd = 0x08,
  kGfVolume = 0x09,
  kGfCurrent = 0x0A,  // high; low is 0Bh
  kGfPan = 0x0C,
  kGfVolumeControl = 0x0D,
  kGfActiveVoices = 0x0E,
  kGfReadCurrentHigh = 0x8A,
  kGfReadCurrentLow = 0x8B,
  kGfDmaControl = 0x41,
  kGfDramLow = 0x43,
  kGfDramHigh = 0x44,
  kGfTimerControl = 0x45,
  kGfSamplingControl = 0x49,
  kGfReset = 0x4C,
};

// Which port GfSettle reads: port 0000h normally, the card's mix control port
// after a running voice has been moved to an offset.
enum class GfSettlePort : uint8_t { System, MixControl };

void GfSelectVoice(Machine& m, const GfState& s, uint8_t voice);
void GfWrite8(Machine& m, const GfState& s, uint8_t reg, uint8_t value);
void GfWrite16(Machine& m, const GfState& s, uint8_t reg, uint16_t value);
uint16_t GfRead16(Machine& m, const GfState& s, uint8_t reg);
// Short pauses between register accesses: reads whose values are ignored.
void GfSettle(Machine& m, const GfState& s, GfSettlePort port = GfSettlePort::System);
void GfDelay(Machine& m);
// A 20-bit card address into a register pair, high register first.
void GfSetAddress(Machine& m, const GfState& s, uint8_t highRegister, uint32_t address);
// The address (low 16 bits) that a read-back of 8Ah/8Bh stands for.
uint16_t GfAddressFromRegisters(uint16_t high, uint16_t low);

void GfInit(Machine& m, GfState& s);
void GfUpload(Machine& m, const GfState& s, uint32_t address, const uint8_t* source,
              uint32_t count);
void GfRampVolume(Machine& m, const GfState& s, uint16_t from, uint16_t to);
void GfSilence(Machine& m, const GfState& s);
void GfShutdown(Machine& m, const GfState& s);

}  // namespace velmora
