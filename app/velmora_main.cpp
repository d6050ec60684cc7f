// velmora: runs the demo on the emulated PC, in a window or headless.
#include <optional>
#include <string>

#include "app/asset_lookup.h"
#include "app/demo_run.h"
#include "app/exit_status.h"
#include "app/fail.h"
#include "app/options.h"
#include "app/stop_signals.h"
#include "demo/asset_file_check.h"
#include "demo/run_demo.h"
#include "pc/simd_choice.h"

namespace {

using app::Fail;
using app::kExitUsage;
using app::Options;
using app::ParseOptions;
using app::RunHeadless;
using app::RunWindowed;

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A returned value means parsing has already decided the outcome, and it is used as the exit
  // status; otherwise options is filled in and the run goes on.
  if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  // A non-empty string describes a bad SIMD cap setting; this is checked before any asset search.
  if (const std::string problem = pc::ApplySimdCapFromEnvironment(); !problem.empty()) {
    Fail(problem);
    return kExitUsage;
  }

  const app::AssetFileSearch search = app::FindAssetFile(options.assets);
  // An empty found path means no candidate location held the asset file.
  if (search.found.empty()) {
    Fail(app::AssetFileNotFoundLine(search));
    return kExitUsage;
  }
  const std::string& assetPath = search.found;
  if (const std::string problem = velmora::CheckAssetFileForShow(assetPath); !problem.empty()) {
    Fail(problem);
    return kExitUsage;
  }
  // Benchmarking always runs headless and supplies answers only when none were given on the
  // command line.
  if (options.benchmark) {
    options.headless = true;
    if (!options.answers) options.answers = "Y2";
  }
  // Installed before either branch, so both runs poll the same stop flag.
  const std::atomic<int>& stopSignal = app::InstallStopSignals();
  if (!options.headless) return RunWindowed(options, assetPath, &stopSignal);
  return RunHeadless(options, assetPath, &stopSignal);
}
