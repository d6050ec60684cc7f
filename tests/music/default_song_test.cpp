// The whole default song, loaded from the default asset file at its offset
// and played on the emulated PC: the sync events come at the positions and
// rows where the asset builder placed them, at the same moments with music
// on and off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "default_show/asset_builder.h"
#include "default_show/song_composer.h"
#include "demo/run_demo.h"
#include "music/module_loader.h"
#include "pc/pc.h"

namespace velmora {
namespace {

constexpr uint16_t kChannels = 14;
constexpr uint64_t kRowMs = 120;
constexpr uint64_t kFirstRowMs = 21;
constexpr uint64_t kSongRows = 31 * 64;

struct SyncSeen {
  uint64_t ms;  // timer interrupts since PlayerStart
  uint16_t order;
  uint16_t row;
  uint16_t channel;
  friend bool operator==(const SyncSeen&, const SyncSeen&) = default;
  friend void PrintTo(const SyncSeen& s, std::ostream* os) {
    *os << "{ms=" << s.ms << " order=" << s.order << " row=" << s.row << " channel=" << s.channel
        << "}";
  }
};

struct Listener final : pc::PcHost {
  uint64_t interrupts = 0;
  std::vector<SyncSeen> syncs;
  uint64_t syncFlagsSeen = 0;
  PlayerState* player = nullptr;
  void Happening(pc::Ticks, const velmora::Happening& h) override {
    // Reported from inside the interrupt, before its hook counts it.
    if (h.kind == Happening::Kind::SyncRaised) {
      syncs.push_back({interrupts + 1, h.order, h.row, h.channel});
    }
  }
  static void Hook(void* context) {
    auto* self = static_cast<Listener*>(context);
    ++self->interrupts;
    if (self->player->SyncFlag != 0) {
      ++self->syncFlagsSeen;
      self->player->SyncFlag = 0;
    }
  }
};

class DefaultSong : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<uint8_t> file = tools::BuildDefaultAssetFile();
    std::ofstream(Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  static void TearDownTestSuite() { std::filesystem::remove(Path()); }
  static std::string Path() {
    return (std::filesystem::temp_directory_path() /
            ("velmora_default_song_" + std::to_string(::getpid()) + ".exe"))
        .string();
  }

  // Plays the song once through and a row further, with music on or off.
  static Listener Play(uint8_t gusEnabled) {
    pc::PcConfig config;
    config.files["VELMORA.EXE"] = Path();
    pc::Pc machine(config);
    Listener listener;
    machine.SetHost(&listener);
    ServiceState services = ServicesFor(machine);
    auto player = std::make_unique<PlayerState>();
    player->GusEnabled = gusEnabled;
    player->MasterVolume = 45;
    player->ChannelCount = kChannels;
    PlayerInit(machine, *player);
    EXPECT_TRUE(LoadModule(machine, services, *player, kAssetFileName, kModuleOffset))
        << LoadProblemLine(*player, kAssetFileName, kModuleOffset);
    listener.player = player.get();
    player->TickHook = &Listener::Hook;
    player->TickHookContext = &listener;
    PlayerStart(machine, *player);
    while (listener.interrupts < kFirstRowMs + kSongRows * kRowMs) machine.Idle();
    PlayerStop(machine, *player);
    return listener;
  }
};

TEST_F(DefaultSong, SyncEventsComeWhereTheBuilderPlacedThem) {
  const Listener on = Play(1);
  std::vector<SyncSeen> expected;
  for (const tools::SyncCue& cue : tools::DefaultSyncSchedule()) {
    const uint64_t row = uint64_t{cue.order} * 64 + cue.row;
    expected.push_back({kFirstRowMs + row * kRowMs, cue.order, cue.row, tools::kSyncChannel});
  }
  // Once through, then the restart at position 0 (which holds no sync cell).
  ASSERT_EQ(on.syncs.size(), 65u);
  EXPECT_EQ(on.syncs, expected);
  EXPECT_EQ(on.syncFlagsSeen, 65u);

  const Listener off = Play(0);
  EXPECT_EQ(off.syncs, on.syncs) << "music off changes no sync moment";
  EXPECT_EQ(off.interrupts, on.interrupts);
}

}  // namespace
}  // namespace velmora
