// velmora-mod's path through a module file: what it is (from the signature,
// the shape of a 15-sample module, or, when the first byte's top bit is set,
// the channel count from its low five bits as --channels), its conversion to
// the player's layout, the whole-file check, then the load and a bounded run
// with that many channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "bounded_play.h"
#include "music/module_check.h"
#include "music/module_conversion.h"
#include "music/module_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> file(data + 1, size - 1);
  std::optional<uint16_t> given;
  if ((data[0] & 0x80u) != 0) given = static_cast<uint16_t>((data[0] & 0x1Fu) + 1u);

  const auto recognised = velmora::RecogniseModule(file, file.size(), given);
  if (const auto* problem = std::get_if<velmora::ModuleProblem>(&recognised)) {
    if (velmora::ModuleProblemLine("x.mod", 0, *problem).empty()) std::abort();
    return 0;
  }
  if (std::holds_alternative<velmora::ForeignModule>(recognised)) return 0;
  const auto& format = std::get<velmora::ModuleFormat>(recognised);
  const std::vector<uint8_t> module = velmora::ToPlayerLayout(file, format);
  velmora::fuzz::PlaySettings settings;
  settings.channels = format.channels;
  if (velmora::CheckModuleFile(module, settings.channels)) return 0;
  settings.interrupts = 1000;
  velmora::fuzz::FuzzMachine machine(settings.fileName, module, velmora::fuzz::kCardPort);
  velmora::fuzz::LoadAndPlay(machine, settings);
  return 0;
}
