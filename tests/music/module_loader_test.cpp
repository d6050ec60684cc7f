// The loader against a small machine: a module held as a DOS file, read
// at an offset, samples sent to an emulated card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/module_loader.h"
#include "music/module_signature.h"
#include "pc/gf1_chip.h"
#include "support/fake_machine.h"
#include "support/test_module.h"

namespace velmora {
namespace {

using musictest::TestModule;
using musictest::TestSample;

// The problem lines in WhatCannotBePlayedIsRefusedWithALine report file offsets, which is the
// module offset plus this value.
constexpr uint32_t kOffset = 777;      // the module's place in the file
constexpr uint16_t kCardPort = 0x220;  // where the player looks for the card

// Each byte is seed + 7·i, wrapping modulo 256.
std::vector<uint8_t> Ramp(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

class ModuleLoader : public ::testing::Test {
 protected:
  // The module in a file after kOffset bytes of something else.
  static std::vector<uint8_t> FileHolding(const TestModule& module) {
    // The 0xEE filler makes a read at the wrong offset land on bytes that differ from the module.
    std::vector<uint8_t> file(kOffset, 0xEE);
    const std::vector<uint8_t> bytes = module.Encode();
    file.insert(file.end(), bytes.begin(), bytes.end());
    file.push_back(0x55);  // whatever follows the module is not read
    return file;
  }
  struct Run {
    bool ok;
    PlayerState player;
    std::vector<testing::DosReadCall> reads;
    // The chip's memory is copied before PlayerStop, while the card object is still alive.
    std::vector<uint8_t> card;  // the card's memory afterwards
    std::string problem;
  };
  // The chip is local to this call, so everything a test needs is copied into Run before it
  // returns. PlayerInit must run before LoadModule, and the problem line is taken from the
  // player's state after the load.
  Run Load(const TestModule& module, uint8_t gusEnabled, uint16_t channels = 14) {
    pc::Gf1Chip card(kCardPort);
    testing::FakeMachine machine(&card);
    machine.AddFile("MODULE.BIN", FileHolding(module));
    ServiceState services = ServicesFor(machine);
    Run run{};
    run.player.GusEnabled = gusEnabled;
    run.player.ChannelCount = channels;
    PlayerInit(machine, run.player);
    run.ok = LoadModule(machine, services, run.player, "module.bin", kOffset);
    run.reads = machine.reads;
    run.card = card.State().memory;
    run.problem = LoadProblemLine(run.player, "module.bin", kOffset);
    PlayerStop(machine, run.player);
    return run;
  }
};

TEST_F(ModuleLoader, PatternCountComesFromAll128OrderEntries) {
  TestModule module(14, 3);
  module.songLength = 1;
  module.order[100] = 2;  // beyond the song length, still loaded
  module.samples[0].bytes = Ramp(100, 1);
  // This is the last cell of the third pattern.
  module.Put(2, 63, 13, {0, 0, 7, 0x42});
  const Run run = Load(module, 1);
  ASSERT_TRUE(run.ok) << run.problem;
  // One pattern of 14 channels takes 64 rows × 14 × 4 bytes = 3,584 bytes. The highest order entry
  // is 2, so there are 3 patterns.
  EXPECT_EQ(run.player.module.patternBytes, 3u * 3584u);
  EXPECT_EQ(run.player.module.SongLength, 1);
  EXPECT_EQ(run.player.module.OrderList[100], 2);
  // The samples follow the third pattern: the card holds sample 1's bytes.
  EXPECT_TRUE(
      std::equal(module.samples[0].bytes.begin(), module.samples[0].bytes.end(), run.card.begin()));
}

// Samples are packed back to back with no gaps. An empty sample keeps start 0 and length 0 and
// takes up no card memory.
TEST_F(ModuleLoader, SamplesPackIntoCardMemoryAndLoopsAreCut) {
  TestModule module(14);
  module.samples[0].bytes = Ramp(100, 1);     // 1: at 0
  module.samples[2].bytes = Ramp(250, 2);     // 3: at 100 (2 is empty)
  // The loop is 100 bytes in and 200 bytes long, which would end at 300. That is past the sample's
  // 250 bytes, so the loop length becomes 250 − 100 = 150.
  module.samples[2].loopStartWords = 50;      //    loop 100 + 200
  module.samples[2].loopLengthWords = 100;    //    cut to 150
  module.samples[3].bytes = Ramp(65534, 3);   // 4: at 350
  module.samples[3].loopStartWords = 3122;    //    loop 6,244 + 59,290
  // The loop spans 6,244 + 59,290 = 65,534 bytes, which is exactly the sample's length, so the
  // loop is left unchanged.
  module.samples[3].loopLengthWords = 29645;  //    ends at the end: kept
  module.samples[3].volume = 64;
  module.samples[3].finetune = 0x0E;
  const Run run = Load(module, 1);
  ASSERT_TRUE(run.ok) << run.problem;
  const auto& table = run.player.module.SampleTable;
  EXPECT_EQ(table[0].dramStart, 0u);
  EXPECT_EQ(table[1].dramStart, 0u);
  EXPECT_EQ(table[1].length, 0);
  EXPECT_EQ(table[2].dramStart, 100u);
  EXPECT_EQ(table[2].loopStart, 100);
  EXPECT_EQ(table[2].loopLength, 150);
  EXPECT_EQ(table[3].dramStart, 350u);
  EXPECT_EQ(table[3].length, 65534);
  EXPECT_EQ(table[3].loopStart, 6244);
  EXPECT_EQ(table[3].loopLength, 59290);
  EXPECT_EQ(table[3].volume, 64);
  EXPECT_EQ(table[3].finetune, 0x0E);
  // The 65,534 bytes cross the card's first 64 KB bank.
  EXPECT_TRUE(std::equal(module.samples[3].bytes.begin(), module.samples[3].bytes.end(),
                         run.card.begin() + 350));
}

// With music off the same file reads and the same card layout are computed, but nothing is
// uploaded.
TEST_F(ModuleLoader, MusicOffReadsTheSameAndUploadsNothing) {
  TestModule module(14, 2);
  module.order[1] = 1;
  module.samples[0].bytes = Ramp(3000, 1);
  module.samples[5].bytes = Ramp(40000, 2);
  const Run on = Load(module, 1);
  const Run off = Load(module, 0);
  ASSERT_TRUE(on.ok && off.ok);
  ASSERT_EQ(on.reads.size(), off.reads.size());
  for (size_t i = 0; i < on.reads.size(); ++i) {
    EXPECT_EQ(on.reads[i].count, off.reads[i].count) << "read " << i;
  }
  for (size_t i = 0; i < 31; ++i) {
    EXPECT_EQ(on.player.module.SampleTable[i].dramStart,
              off.player.module.SampleTable[i].dramStart);
  }
  // Sample 6 starts right after sample 1's 3,000 bytes.
  EXPECT_EQ(on.player.module.SampleTable[5].dramStart, 3000u);
  EXPECT_TRUE(std::all_of(off.card.begin(), off.card.end(), [](uint8_t b) { return b == 0; }));
}

// The channel count comes from the player's ChannelCount of 14, not from the signature, so one
// pattern still takes 3,584 bytes.
TEST_F(ModuleLoader, TheSignatureDoesNotMatter) {
  TestModule module(14);
  module.signature = "zz?!";
  module.Put(0, 1, 13, {3, 856, 0xC, 0x10});
  const Run run = Load(module, 0);
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.player.module.patternBytes, 3584u);
}

TEST_F(ModuleLoader, WhatCannotBePlayedIsRefusedWithALine) {
  struct Case {
    const char* name;
    std::function<void(TestModule&)> change;
    std::string line;
  };
  const uint32_t at = kOffset;
  const Case cases[] = {
      {"song length above 128", [](TestModule& m) { m.songLength = 129; },
       "module.bin: offset " + std::to_string(at + 950) +
           ": song length 129 is above 128, the size of the order list"},
      {"a sample over 65,534 bytes",
       [](TestModule& m) {
         m.samples[4].bytes = Ramp(10, 0);
         // A length word of 8000h means 65,536 bytes, which is two more than the limit.
         m.samples[4].lengthWordOverride = 0x8000;
       },
       "module.bin: offset " + std::to_string(at + 20 + 4 * 30 + 22) +
           ": sample 5 is 65536 bytes long; the player holds at most 65534 bytes per sample"},
      {"more samples than card memory",
       [](TestModule& m) {
         // Seventeen samples of 65,534 bytes each end at 1,114,078, which is past the card's
         // 1,048,576 bytes.
         for (int i = 0; i < 17; ++i) m.samples[static_cast<size_t>(i)].lengthWordOverride = 32767;
       },
       "module.bin: offset " + std::to_string(at + 20 + 16 * 30 + 22) +
           ": sample 17 ends at card address 1114078, beyond the card's 1048576 bytes of memory"},
      {"patterns that do not fit in low memory", [](TestModule& m) { m.order[127] = 255; },
       "module.bin: offset " + std::to_string(at + 952) +
           ": the order list names 256 patterns, whose 917504 bytes do not fit in the free low "
           "memory"},
  };
  for (const Case& c : cases) {
    TestModule module(14);
    c.change(module);
    const Run run = Load(module, 1);
    EXPECT_FALSE(run.ok) << c.name;
    EXPECT_EQ(run.problem, c.line) << c.name;
  }
}

TEST_F(ModuleLoader, AMissingFileIsAFailure) {
  PlayerState player;
  testing::FakeMachine machine;
  // No file is added to the machine, so the open fails. The arena still needs a layout before
  // LoadModule can run.
  ServiceState services;
  services.arena = ArenaFromLayout(machine.Memory());
  EXPECT_FALSE(LoadModule(machine, services, player, "nothere.mod", 10));
  EXPECT_EQ(LoadProblemLine(player, "nothere.mod", 10), "nothere.mod: offset 10: cannot be opened");
}

TEST(ModuleFile, AWholeFileMustHoldWhatItsHeaderPromises) {
  TestModule module(4, 2);
  module.order[1] = 1;
  module.samples[0].bytes = Ramp(1000, 1);
  const std::vector<uint8_t> whole = module.Encode();
  struct Case {
    size_t size;
    std::string problem;
  };
  // With four channels, the header is 1,084 bytes, each pattern is 1,024 bytes, and the sample is
  // 1,000 bytes: 1,084 + 2,048 = 3,132 and 3,132 + 1,000 = 4,132. Each reported offset is the size
  // of the cut file, and bytes past the end of the module are accepted.
  const Case cases[] = {
      {whole.size(), ""},
      {whole.size() + 10, ""},
      {1000, "offset 1000: the file ends inside the 1084-byte module header"},
      {3000, "offset 3000: the file ends inside the pattern data (2 patterns end at offset 3132)"},
      {whole.size() - 1,
       "offset 4131: the file ends inside the sample data (the samples end at "
       "offset 4132)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = whole;
    file.resize(c.size, 0);
    const auto problem = CheckModuleFile(file, 4);
    EXPECT_EQ(problem ? "offset " + std::to_string(problem->offset) + ": " + problem->what : "",
              c.problem);
  }
}

TEST(ModuleSignature, ChannelCounts) {
  struct Case {
    const char* signature;
    std::optional<uint16_t> channels;
  };
  // A count of zero, a non-digit where the count should be, or a near miss of a known tag each
  // give no channel count.
  const Case cases[] = {
      {"M.K.", 4},
      {"M!K!", 4},
      {"FLT4", 4},
      {"4CHN", 4},
      {"6CHN", 6},
      {"8CHN", 8},
      {"10CH", 10},
      {"14CH", 14},
      {"32CH", 32},
      {"0CHN", std::nullopt},
      {"00CH", std::nullopt},
      {"FLT8", 8},
      {"CD81", 8},
      {"OKTA", 8},
      {"OCTA", 8},
      {"TDZ1", 1},
      {"TDZ9", 9},
      {"TDZ0", std::nullopt},
      {"TDZx", std::nullopt},
      {"1CHN", 1},
      {"9CHN", 9},
      {"M.K!", std::nullopt},
      {"xCHN", std::nullopt},
      {"1xCH", std::nullopt},
      {"\0\0\0\0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelsFromSignature(std::string_view(c.signature, 4)), c.channels) << c.signature;
  }
}

}  // namespace
}  // namespace velmora
