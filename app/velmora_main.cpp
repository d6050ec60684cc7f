// velmora: runs the demo on the emulated PC, in a window or headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "app/demo_run.h"
#include "app/exit_status.h"
#include "app/fail.h"
#include "app/options.h"
#include "app/stop_signals.h"
#include "demo/asset_file_check.h"
#include "demo/run_demo.h"

namespace {

namespace fs = std::filesystem;

using app::Fail;
using app::kExitUsage;
using app::Options;
using app::ParseOptions;
using app::RunHeadless;
using app::RunWindowed;

// The asset file: as given, else velmora.exe here, else beside the program.
std::string FindAssetFile(const std::string& given) {
  if (!given.empty()) return given;
  if (fs::exists(velmora::kAssetFileName)) return velmora::kAssetFileName;
  std::error_code error;
  const fs::path beside =
      fs::read_symlink("/proc/self/exe", error).parent_path() / velmora::kAssetFileName;
  if (!error && fs::exists(beside)) return beside.string();
  return velmora::kAssetFileName;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;

  const std::string assetPath = FindAssetFile(options.assets);
  if (const std::string problem = velmora::CheckAssetFileForShow(assetPath); !problem.empty()) {
    Fail(problem);
    return kExitUsage;
  }
  if (options.benchmark) {
    options.headless = true;
    if (!options.answers) options.answers = "Y2";
  }
  const std::atomic<int>& stopSignal = app::InstallStopSignals();
  if (!options.headless) return RunWindowed(options, assetPath, &stopSignal);
  return RunHeadless(options, assetPath, &stopSignal);
}
