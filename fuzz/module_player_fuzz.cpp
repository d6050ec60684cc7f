// The demo's module loader on any bytes, then a bounded run of the row engine
// and the voice stages on the card. The first byte chooses music on or off,
// the master volume (above 64 plays as 64) and, by its top bit, the full
// replay; the rest is the module.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bounded_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> module(data + 1, size - 1);
  velmora::fuzz::PlaySettings settings;
  settings.gusEnabled = data[0] & 1u;
  settings.masterVolume = static_cast<uint16_t>((data[0] >> 1) & 0x3Fu);
  settings.replay = (data[0] & 0x80u) != 0 ? velmora::ReplayMode::Full : velmora::ReplayMode::Demo;
  settings.interrupts = 2000;
  velmora::fuzz::FuzzMachine machine(settings.fileName, module, velmora::fuzz::kCardPort);
  velmora::fuzz::LoadAndPlay(machine, settings);
  return 0;
}
