/*
 * Drives RunDemo and AskSoundSetup on the emulated pc::Pc, with the build's asset file mapped to
 * VELMORA.EXE. StringKeys feeds keystrokes from a string, and CapturingHost collects console text
 * and happenings as text. Harness wires both into the machine before any test calls in. The time
 * limit turns a run that would never end into a pc::MachineHalt exception, and one test relies on
 * that to stop a second in.
 */
#include "demo/run_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/halt.h"
#include "pc/happening_text.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"

namespace velmora {
namespace {

// Turns each character of the string into its make code, in order, and reports no key once the
// string is used up.
class StringKeys : public pc::KeySource {
 public:
  explicit StringKeys(std::string keys) : keys_(std::move(keys)) {}
  std::optional<uint8_t> NextKey() override {
    if (next_ >= keys_.size()) return std::nullopt;
    return pc::MakeCodeFor(keys_[next_++]);
  }

 private:
  std::string keys_;
  size_t next_ = 0;
};

class CapturingHost : public pc::PcHost {
 public:
  std::string console;
  std::vector<std::string> happenings;
  // Console text is appended unchanged, so tests compare the exact text, line breaks included.
  void Console(std::string_view text) override { console += text; }
  void Happening(pc::Ticks, const velmora::Happening& happening) override {
    // Kept as HappeningText strings so tests can compare them with lines such as "scene-start
    // scene=1".
    happenings.push_back(pc::HappeningText(happening));
  }
};

// The demo on the asset file the build makes, stopped by a time limit should
// it ever wait for an event that does not come.
struct Harness {
  explicit Harness(const std::string& keys, uint32_t lowMemory = pc::kDefaultLowMemory,
                   double seconds = 600,
                   const std::string& assetFile = VELMORA_BINARY_DIR "/velmora.exe")
      : source(keys), machine(Config(lowMemory, seconds, assetFile)) {
    // Host and key source are set before any call into the demo; the arena comes from the
    // machine's memory layout, so its lowTop can later be compared with where the run put its
    // buffers.
    machine.SetHost(&host);
    machine.SetKeySource(&source);
    state.services.arena = ArenaFromLayout(machine.Memory());
  }
  static pc::PcConfig Config(uint32_t lowMemory, double seconds, const std::string& assetFile) {
    pc::PcConfig config;
    config.lowMemoryFree = lowMemory;
    config.files["VELMORA.EXE"] = assetFile;
    // Seconds become PIT ticks: the default 600 gives 600 × kPitHz ticks, and 1.0 gives kPitHz.
    config.timeLimit = static_cast<pc::Ticks>(seconds * pc::kPitHz);
    return config;
  }
  StringKeys source;
  CapturingHost host;
  pc::Pc machine;
  DemoState state;
};

struct SoundSetupCase {
  const char* keys;
  uint8_t enabled;
  uint16_t port;
};

class AskSoundSetupTest : public ::testing::TestWithParam<SoundSetupCase> {};

TEST_P(AskSoundSetupTest, TakesOnlyTheKeysEachQuestionListensFor) {
  const SoundSetupCase c = GetParam();
  Harness h(c.keys);
  AskSoundSetup(h.machine, h.state.player);
  EXPECT_EQ(h.state.player.GusEnabled, c.enabled);
  EXPECT_EQ(h.state.player.GusBasePort, c.port);
  std::string expected = "Do you want GUS music (Y/N) ? ";
  // The second question appears only once Y is taken, after a "\r\n" that ends the first.
  if (c.enabled) expected += "\r\nWhat is your GUS base port (2x0h) ? ";
  EXPECT_EQ(h.host.console, expected);
}

// Trace of "QY90W7": Q is ignored, Y enables the card, then 9, 0 and W are ignored, and 7 gives
// 0x270; after N the port keeps 0x220.
INSTANTIATE_TEST_SUITE_P(
    Keys, AskSoundSetupTest,
    ::testing::Values(SoundSetupCase{"N", 0, 0x220}, SoundSetupCase{"n", 0, 0x220},
                      SoundSetupCase{"Y2", 1, 0x220}, SoundSetupCase{"Y4", 1, 0x240},
                      SoundSetupCase{"Y1", 1, 0x210}, SoundSetupCase{"Y8", 1, 0x280},
                      // Other keys, 9 and 0 included, and every release are ignored.
                      SoundSetupCase{"X9Y02", 1, 0x220}, SoundSetupCase{"QY90W7", 1, 0x270},
                      SoundSetupCase{"12N", 0, 0x220}),
    [](const ::testing::TestParamInfo<SoundSetupCase>& param) {
      // Test names are built from the keys, so each key string must be unique and valid in a test
      // name.
      return std::string("Keys_") + param.param.keys;
    });

TEST(RunDemo, MemoryCheckFailsBelow370000FreeBytes) {
  // 369999 is one byte below the 370000 that passes the next test; the run returns 1 before asking
  // anything or raising a happening.
  Harness h("N", 369999);
  EXPECT_EQ(RunDemo(h.machine, h.state), 1);
  EXPECT_EQ(h.host.console, "You need at least 550k low memory to run");
  EXPECT_TRUE(h.host.happenings.empty());
  EXPECT_EQ(h.machine.GetPic().mask, 0x46);  // the only change made before the check
}

TEST(RunDemo, ExactlyEnoughMemoryPassesAndTheCheckKeepsNothing) {
  // One second of time: the run gets past the memory check, asks the first question and is then
  // halted by the time limit.
  Harness h("N", 370000, 1.0);
  const uint32_t lowTop = h.state.services.arena.lowTop;
  EXPECT_THROW(static_cast<void>(RunDemo(h.machine, h.state)), pc::MachineHalt);  // a second in
  EXPECT_EQ(h.host.console, "Do you want GUS music (Y/N) ? ");
  // The check kept nothing: the transfer buffer sits where the free memory began.
  EXPECT_EQ(h.state.services.files.transferBuffer, lowTop);
}

TEST(RunDemo, RunsTheFiveScenesInOrderThenStopsThePlayer) {
  Harness h("N");
  ASSERT_EQ(RunDemo(h.machine, h.state), 0);
  std::erase_if(h.host.happenings,
                [](const std::string& text) { return text.starts_with("sync"); });
  const std::vector<std::string> expected = {
      "player-start",      "scene-start scene=1", "scene-end scene=1", "scene-start scene=2",
      "scene-end scene=2", "scene-start scene=3", "scene-end scene=3", "scene-start scene=4",
      "scene-end scene=4", "scene-start scene=5", "scene-end scene=5", "player-stop"};
  EXPECT_EQ(h.host.happenings, expected);
  // After the run, the player keeps volume 45 and 14 channels, the PIC mask is cleared to 0x00 and
  // VGA is back in text mode.
  EXPECT_EQ(h.state.player.MasterVolume, 45);
  EXPECT_EQ(h.state.player.ChannelCount, 14);
  EXPECT_EQ(h.machine.GetPic().mask, 0x00);
  EXPECT_TRUE(pc::VgaTextMode(h.machine.GetVga()));
}

// A module the player refuses ends the run before the scenes, with the
// reason kept for the caller to report, instead of playing on from a half-load.
TEST(RunDemo, AModuleThePlayerRefusesEndsTheRunWithItsProblem) {
  const std::filesystem::path broken =
      std::filesystem::temp_directory_path() / "run_demo_broken_module.exe";
  std::filesystem::copy_file(VELMORA_BINARY_DIR "/velmora.exe", broken,
                             std::filesystem::copy_options::overwrite_existing);
  {
    std::fstream file(broken, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(kModuleOffset + 950);  // the song length
    // 200 is above 128, the order list's size, so the player refuses the module.
    file.put(static_cast<char>(200));
  }
  Harness h("N", pc::kDefaultLowMemory, 600, broken.string());
  EXPECT_EQ(RunDemo(h.machine, h.state), 1);
  ASSERT_TRUE(h.state.player.module.problem);
  // The offset is counted within the module, 950, not from the start of the file.
  EXPECT_EQ(h.state.player.module.problem->offset, 950u);
  EXPECT_EQ(std::count(h.host.happenings.begin(), h.host.happenings.end(), "scene-start scene=1"),
            0);
  EXPECT_TRUE(pc::VgaTextMode(h.machine.GetVga()));
  std::filesystem::remove(broken);
}

}  // namespace
}  // namespace velmora
