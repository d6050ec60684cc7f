#include "music/module_loader.h"

#include <algorithm>
#include <span>

#include "music/gf1_driver.h"
#include "services/file_access.h"
#include "services/memory_arena.h"

namespace velmora {
namespace {

constexpr uint8_t kSeekFromStart = 0;

bool Refuse(ModuleState& module, uint32_t offset, std::string what) {
  module.problem = ModuleProblem{offset, std::move(what)};
  return false;
}

// Sample fields from its header; the loop is cut to end at the sample's end.
SampleEntry SampleFromHeader(std::span<const uint8_t> header, size_t index) {
  const uint32_t at = SampleHeaderOffset(index);
  SampleEntry entry;
  entry.length = static_cast<uint16_t>(ReadBe16(header, at + kSampleLengthField) * 2u);
  entry.finetune = header[at + kSampleFinetuneField];
  entry.volume = header[at + kSampleVolumeField];
  entry.loopStart = static_cast<uint16_t>(ReadBe16(header, at + kSampleLoopStartField) * 2u);
  entry.loopLength = static_cast<uint16_t>(ReadBe16(header, at + kSampleLoopLengthField) * 2u);
  if (uint32_t{entry.loopStart} + entry.loopLength > entry.length) {
    entry.loopLength = static_cast<uint16_t>(entry.length - entry.loopStart);
  }
  return entry;
}

void CopySong(ModuleState& module) {
  module.SongLength = module.header[kSongLengthOffset];
  module.RestartPosition = module.header[kRestartOffset];
  std::copy_n(module.header.begin() + kOrderListOffset, kOrderEntries, module.OrderList.begin());
}

// Reads each sample through the one buffer, gives it its card address and,
// with music on, sends it to the card.
void LoadSamples(Machine& machine, ServiceState& services, PlayerState& player, uint32_t buffer) {
  ModuleState& module = player.module;
  uint8_t* bytes = machine.Linear(buffer);
  uint32_t cardAddress = 0;
  for (size_t i = 0; i < kSampleCount; ++i) {
    SampleEntry entry = SampleFromHeader(module.header, i);
    if (entry.length != 0) {
      FileRead(machine, services.files, bytes, entry.length);
      entry.dramStart = cardAddress;
      cardAddress += entry.length;
      if (player.GusEnabled == 1)
        GfUpload(machine, player.card, entry.dramStart, bytes, entry.length);
    }
    module.SampleTable[i] = entry;
  }
}

}  // namespace

bool LoadModule(Machine& machine, ServiceState& services, PlayerState& player, const char* name,
                uint32_t offset) {
  ModuleState& module = player.module;
  module.problem.reset();
  if (FileOpen(machine, services.files, name).failed) return Refuse(module, 0, "cannot be opened");
  if (FileSeek(machine, services.files, offset, kSeekFromStart).failed) {
    return Refuse(module, 0, "cannot be positioned at the module");
  }
  FileRead(machine, services.files, module.header.data(), kModuleHeaderSize);
  if (auto problem = CheckModuleHeader(module.header, player.ChannelCount)) {
    FileClose(machine, services.files);
    module.problem = std::move(problem);
    return false;
  }
  CopySong(module);

  const ModuleLayout layout = LayoutOf(module.header, player.ChannelCount);
  uint32_t patterns = 0;
  if (!ArenaAllocLow(services.arena, layout.patternBytes, patterns)) {
    FileClose(machine, services.files);
    return Refuse(module, kOrderListOffset,
                  "the order list names " + std::to_string(layout.patternCount) +
                      " patterns, whose " + std::to_string(layout.patternBytes) +
                      " bytes do not fit in the free low memory");
  }
  FileRead(machine, services.files, machine.Linear(patterns), layout.patternBytes);
  module.PatternData = patterns;
  module.patternBytes = layout.patternBytes;

  uint32_t buffer = 0;
  if (!ArenaAllocHigh(services.arena, kSampleBufferBytes, buffer)) {
    FileClose(machine, services.files);
    return Refuse(module, SampleHeaderOffset(0),
                  "no high memory is left for the 65535-byte sample buffer");
  }
  LoadSamples(machine, services, player, buffer);
  if (FileClose(machine, services.files).failed) return Refuse(module, 0, "cannot be closed");
  return true;
}

std::string LoadProblemLine(const PlayerState& player, const std::string& file,
                            uint32_t moduleOffset) {
  if (!player.module.problem) return {};
  return ModuleProblemLine(file, moduleOffset, *player.module.problem);
}

}  // namespace velmora
