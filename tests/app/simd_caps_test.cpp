// The wide loops give the same bits under every VELMORA_CPU cap this CPU has
// a target for: the default module's WAV and a slice of the show's frame log
// and WAV, byte for byte, against the frame-by-frame run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/simd_choice.h"
#include "support/run_program.h"

namespace velmora::testing {
namespace {

// What one cap produces: each field holds the whole bytes of one output file, so the comparisons
// are exact.
struct Outputs {
  std::string moduleWav;
  std::string frameLog;
  std::string showWav;
};

// Runs the module player and a 40-second headless show under one cap. Each output is named after
// the cap, so runs under all caps share one folder without overwriting one another.
Outputs RenderUnder(const std::string& cap, const ScratchDir& dir, const std::string& module,
                    const std::string& assets) {
  // Set as a shell prefix, so only that one command sees the variable.
  const std::string env = "VELMORA_CPU=" + cap + " ";
  const ProgramRun song =
      RunProgram(env + VELMORA_MOD_EXE + " " + module + " --wav " + (dir / (cap + "_song.wav")));
  EXPECT_EQ(song.status, 0) << cap << ": " << song.output;
  // Status 3: stopped by the time limit, the recordings closed.
  const ProgramRun show =
      RunProgram(env + VELMORA_EXE + " --assets " + assets +
                 " --headless --time-limit 40 --answers Y2 --frame-log " +
                 (dir / (cap + "_frames.log")) + " --wav " + (dir / (cap + "_show.wav")));
  EXPECT_EQ(show.status, 3) << cap << ": " << show.output;
  return {ReadWholeFile(dir / (cap + "_song.wav")), ReadWholeFile(dir / (cap + "_frames.log")),
          ReadWholeFile(dir / (cap + "_show.wav"))};
}

TEST(SimdCaps, EveryCapRendersTheSameBytes) {
  const std::filesystem::path assets = std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe";
  if (!std::filesystem::exists(assets)) GTEST_SKIP() << "no asset file in the build";
  const ScratchDir dir("simd_caps");
  // The module is pulled out of the asset file so the player renders the song the show also plays.
  const ProgramRun extract = RunProgram(std::string(VELMORA_ASSETS_EXE) + " extract " +
                                        assets.string() + " " + (dir / "assets"));
  ASSERT_EQ(extract.status, 0) << extract.output;
  const std::string module = dir / "assets/module.mod";

  const Outputs reference = RenderUnder("scalar", dir, module, assets.string());
  // These size floors make sure the reference is real output, so two equally empty files cannot
  // pass as a match.
  ASSERT_GT(reference.moduleWav.size(), 1000000u);
  ASSERT_GT(reference.frameLog.size(), 1000u);
  ASSERT_GT(reference.showWav.size(), 1000000u);
  for (const pc::SimdCap cap : pc::DistinctSimdCaps()) {
    // Scalar already ran as the reference.
    if (cap == pc::SimdCap::kScalar) continue;
    const std::string name(pc::SimdCapName(cap));
    const Outputs outputs = RenderUnder(name, dir, module, assets.string());
    EXPECT_TRUE(outputs.moduleWav == reference.moduleWav) << name << ": the module's WAV differs";
    EXPECT_TRUE(outputs.frameLog == reference.frameLog) << name << ": the frame log differs";
    EXPECT_TRUE(outputs.showWav == reference.showWav) << name << ": the show's WAV differs";
  }
}

// The module named does not exist, so the test checks the cap's own message and not only the
// status.
TEST(SimdCaps, AnUnknownCapIsRefused) {
  const ProgramRun run =
      RunProgram(std::string("VELMORA_CPU=avx1024 ") + VELMORA_MOD_EXE + " no-such.mod");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("VELMORA_CPU: unknown value 'avx1024'"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace velmora::testing
