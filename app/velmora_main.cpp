// velmora: runs the demo on the emulated PC, in a window or headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "app/asset_preflight.h"
#include "app/demo_run.h"
#include "app/exit_status.h"
#include "app/fail.h"
#include "app/options.h"
#include "demo/run_demo.h"

namespace {

namespace fs = std::filesystem;

using app::Fail;
using app::kExitUsage;
using app::Options;
using app::ParseOptions;
using app::RunHeadless;
using app::RunWindowed;

constexpr uint64_t kAssetFileSize = 1826622;

// The asset file: as given, else velmora.exe here, else beside the program.
std::string FindAssetFile(const std::string& given) {
  if (!given.empty()) return given;
  if (fs::exists(velmora::kAssetFileName)) return velmora::kAssetFileName;
  std::error_code error;
  const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path() /
                          velmora::kAssetFileName;
  if (!error && fs::exists(beside)) return beside.string();
  return velmora::kAssetFileName;
}

// Empty when the file can serve as the asset file, else what is wrong with it.
std::string CheckAssetFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) {
    return path + ": no such file (build it with: velmora-assets build " + path + ")";
  }
  if (fs::is_directory(status)) return path + ": is a directory, not an asset file";
  // A pipe or a device would block the open or never end.
  if (!fs::is_regular_file(status)) return path + ": is not a regular file";
  std::ifstream probe(path, std::ios::binary);
  if (!probe) return path + ": cannot be read";
  const uintmax_t size = fs::file_size(path, error);
  if (error) return path + ": " + error.message();
  if (size < kAssetFileSize) {
    return path + ": offset " + std::to_string(size) + ": file ends early, the asset layout needs " +
           std::to_string(kAssetFileSize) + " bytes";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;

  const std::string assetPath = FindAssetFile(options.assets);
  if (std::string problem = CheckAssetFile(assetPath); !problem.empty() ||
      !(problem = velmora::PreflightAssetFile(assetPath)).empty()) {
    Fail(problem);
    return kExitUsage;
  }
  if (options.benchmark) {
    options.headless = true;
    if (!options.answers) options.answers = "Y2";
  }
  if (!options.headless) return RunWindowed(options, assetPath);
  return RunHeadless(options, assetPath);
}
