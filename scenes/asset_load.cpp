#include "scenes/asset_load.h"

#include "services/file_access.h"

namespace velmora {

void LoadAsset(SceneContext& context, uint32_t offset, std::initializer_list<AssetRead> reads) {
  FileState& files = context.services.files;
  FileOpen(context.machine, files, kAssetFileName);
  FileSeek(context.machine, files, offset, 0);
  for (const AssetRead& read : reads)
    FileRead(context.machine, files, read.destination, read.count);
  FileClose(context.machine, files);
}

uint32_t SceneAlloc(SceneContext& context, uint32_t size) {
  uint32_t address = 0;
  ArenaAlloc(context.services.arena, size, address);
  return address;
}

}  // namespace velmora
