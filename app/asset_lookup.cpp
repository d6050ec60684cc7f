#include "app/asset_lookup.h"

#include <system_error>

#include "services/asset_items.h"

namespace app {

namespace fs = std::filesystem;

// VELMORA_BUILD_PROGRAM_DIR, VELMORA_BUILD_ASSET_FILE and
// VELMORA_INSTALLED_ASSET_FILE come from the build (app/CMakeLists.txt).

std::vector<fs::path> AssetFilePlaces(const fs::path& program) {
  const fs::path programDir = program.parent_path();
  std::vector<fs::path> places = {fs::path(".") / velmora::kAssetFileName,
                                  programDir / velmora::kAssetFileName};
  // The build's file only for the program the build made, where it made it:
  // an installed or copied program never reads a build folder.
  std::error_code error;
  if (fs::equivalent(programDir, VELMORA_BUILD_PROGRAM_DIR, error) && !error)
    places.emplace_back(VELMORA_BUILD_ASSET_FILE);
  places.push_back((programDir / VELMORA_INSTALLED_ASSET_FILE).lexically_normal());
  return places;
}

AssetFileSearch FindAssetFile(const std::string& given) {
  AssetFileSearch search;
  if (!given.empty()) {
    search.found = given;
    search.looked.push_back(given);
    return search;
  }
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const std::vector<fs::path> places =
      error ? std::vector<fs::path>{fs::path(".") / velmora::kAssetFileName}
            : AssetFilePlaces(program);
  for (const fs::path& place : places) {
    search.looked.push_back(place.string());
    if (fs::exists(place, error)) {
      search.found = place.string();
      break;
    }
  }
  return search;
}

std::string AssetFileNotFoundLine(const AssetFileSearch& search) {
  std::string places;
  for (const std::string& place : search.looked) places += (places.empty() ? "" : ", ") + place;
  return std::string("no asset file ") + velmora::kAssetFileName + " in " + places +
         " (name one with --assets FILE, or make one with: velmora-assets build " +
         velmora::kAssetFileName + ")";
}

}  // namespace app
