// The player brought up on its own, as velmora-mod does: the card's voices,
// the load, and the tick hook that starts with the song.
#include "music/standalone_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "music/module_loader.h"
#include "pc/pc.h"
#include "support/test_module.h"

namespace velmora {
namespace {

using musictest::TestModule;

// Writes a module to a temporary file and plays it on a full PC model; TearDown removes the file
// even in tests that never wrote it.
class StandalonePlayer : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }

  void Write(const std::vector<uint8_t>& bytes) {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // A module of `channels` channels with one short looping sample that plays.
  static TestModule Module(uint16_t channels) {
    TestModule module(channels);
    // Two decimal digits then "CH": 4 channels gives "04CH", and 18 gives "18CH".
    module.signature = std::to_string(channels / 10) + std::to_string(channels % 10) + "CH";
    module.samples[0].bytes = std::vector<uint8_t>(64, 0x40);
    module.Put(0, 0, 0, {1, 428, 0, 0});
    return module;
  }

  struct Run {
    bool started;
    uint32_t activeVoices;
    uint32_t hooksAtStart;  // hook calls seen when the start returned
    uint32_t hooksAfter;    // and 50 ms of song later
    std::string problem;
  };

  // Maps the file as MODULE.MOD, starts the player, runs 50 ms of machine time and records what
  // was seen; the problem line is read whether or not the start succeeded.
  Run Start(uint16_t channels) {
    pc::PcConfig config;
    config.files["MODULE.MOD"] = path_.string();
    config.lowMemoryFree = pc::kMaxLowMemory;
    pc::Pc machine(config);
    ServiceState services = ServicesFor(machine);
    auto player = std::make_unique<PlayerState>();
    uint32_t hooks = 0;
    StandalonePlayerSettings settings;
    settings.channels = channels;
    // A lambda with no captures converts to a plain function pointer and counts calls through the
    // context.
    settings.tickHook = [](void* context) { ++*static_cast<uint32_t*>(context); };
    settings.tickHookContext = &hooks;
    Run run{};
    run.started = StartStandalonePlayer(machine, services, *player, settings);
    run.hooksAtStart = hooks;
    run.activeVoices = pc::Gf1ActiveVoiceCount(machine.GetGf1().State().global.activeVoices);
    // kPitHz / 20 PIT clocks make 50 ms.
    machine.RunUntil(machine.Now() + pc::kPitHz / 20);
    machine.Idle();
    run.hooksAfter = hooks;
    run.problem = LoadProblemLine(*player, "module.mod", 0);
    // PlayerStop is called only after a successful start.
    if (run.started) PlayerStop(machine, *player);
    return run;
  }

  // The process id in the name keeps test processes that run at once from sharing a file.
  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("standalone_player_" + std::to_string(::getpid()) + ".mod");
};

TEST_F(StandalonePlayer, TheCardRunsTheDemosVoicesOrOnePerChannelBeyondThem) {
  struct Case {
    uint16_t channels;
    uint32_t voices;
  };
  // Up to the demo's voice count the card runs kPlayerVoices; from 18 channels on, it runs one
  // voice per channel.
  for (const Case c : {Case{4, kPlayerVoices}, Case{18, 18}, Case{19, 19}, Case{32, 32}}) {
    SCOPED_TRACE(c.channels);
    Write(Module(c.channels).Encode());
    const Run run = Start(c.channels);
    ASSERT_TRUE(run.started) << run.problem;
    EXPECT_EQ(run.activeVoices, c.voices);
  }
}

TEST_F(StandalonePlayer, TheHookRunsWithTheSong) {
  Write(Module(4).Encode());
  const Run run = Start(4);
  ASSERT_TRUE(run.started) << run.problem;
  EXPECT_EQ(run.hooksAtStart, 0u);
  // 50 ms at one interrupt per millisecond; at least 45 calls are required.
  EXPECT_GE(run.hooksAfter, 45u);  // the timer's millisecond interrupts
}

TEST_F(StandalonePlayer, ARefusedModuleStartsNothing) {
  // With no file written, the load fails at offset 0 and the hook never runs.
  const Run run = Start(4);  // no file written
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.problem, "module.mod: offset 0: cannot be opened");
  EXPECT_EQ(run.hooksAfter, 0u);
}

}  // namespace
}  // namespace velmora
