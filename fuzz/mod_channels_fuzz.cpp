// velmora-mod's path through a module file: the channel count from the
// signature (or, when the first byte's top bit is set, from its low five bits
// as --channels), the whole-file check, then the load and a bounded run with
// that many channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <variant>

#include "bounded_play.h"
#include "music/module_check.h"
#include "music/module_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> file(data + 1, size - 1);
  std::optional<uint16_t> given;
  if ((data[0] & 0x80u) != 0) given = static_cast<uint16_t>((data[0] & 0x1Fu) + 1u);

  const auto channels = velmora::ModuleChannels(file, given);
  if (const auto* problem = std::get_if<velmora::ModuleProblem>(&channels)) {
    if (velmora::ModuleProblemLine("x.mod", 0, *problem).empty()) std::abort();
    return 0;
  }
  velmora::fuzz::PlaySettings settings;
  settings.channels = std::get<uint16_t>(channels);
  if (velmora::CheckModuleFile(file, settings.channels)) return 0;
  settings.interrupts = 1000;
  velmora::fuzz::FuzzMachine machine(settings.fileName, file, velmora::fuzz::kCardPort);
  velmora::fuzz::LoadAndPlay(machine, settings);
  return 0;
}
