// What a module file is taken for: each MOD signature with its channel
// count, the foreign formats named, a 15-sample Soundtracker module known by
// its shape, and the older layouts turned into the player's byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "music/module_conversion.h"
#include "music/module_signature.h"
#include "support/test_module.h"

namespace velmora {
namespace {

using musictest::TestModule;

// A song with sound in samples 1 and 15 (both looped) and notes on every channel.
TestModule SongOf(uint16_t channels, size_t patterns) {
  TestModule m(channels, patterns);
  m.songLength = static_cast<uint8_t>(patterns);
  for (size_t p = 0; p < patterns; ++p) m.order[p] = static_cast<uint8_t>(p);
  for (size_t s : {size_t{0}, size_t{14}}) {
    m.samples[s].bytes.assign(64, static_cast<uint8_t>(s + 1));
    m.samples[s].loopStartWords = 8;
    m.samples[s].loopLengthWords = 24;
  }
  for (uint32_t c = 0; c < channels; ++c) {
    for (size_t p = 0; p < patterns; ++p) {
      m.Put(p, c + static_cast<uint32_t>(p), c,
            {static_cast<uint8_t>(c % 2 == 0 ? 1 : 15), 428, 0xC, 0x20});
    }
  }
  return m;
}

std::variant<ModuleFormat, ForeignModule, ModuleProblem> Recognise(
    const std::vector<uint8_t>& file, std::optional<uint16_t> given = std::nullopt) {
  return RecogniseModule(std::span(file).first(std::min<size_t>(file.size(), kModuleHeaderSize)),
                         file.size(), given);
}

TEST(ModuleFormats, EachSignatureGivesItsChannelCount) {
  struct Case {
    const char* signature;
    uint16_t channels;
  };
  const Case cases[] = {{"M.K.", 4},  {"M!K!", 4}, {"FLT4", 4}, {"FLT8", 8},  {"1CHN", 1},
                        {"2CHN", 2},  {"6CHN", 6}, {"9CHN", 9}, {"10CH", 10}, {"16CH", 16},
                        {"32CH", 32}, {"CD81", 8}, {"OKTA", 8}, {"OCTA", 8},  {"TDZ1", 1},
                        {"TDZ4", 4},  {"TDZ9", 9}};
  for (const Case& c : cases) {
    TestModule m(c.channels, 1);
    m.signature = c.signature;
    const auto got = Recognise(m.Encode());
    ASSERT_TRUE(std::holds_alternative<ModuleFormat>(got)) << c.signature;
    const ModuleFormat& format = std::get<ModuleFormat>(got);
    EXPECT_EQ(format.channels, c.channels) << c.signature;
    EXPECT_EQ(format.name, std::string("MOD, signature \"") + c.signature + "\"");
    EXPECT_EQ(format.layout, std::string(c.signature) == "FLT8" ? ModuleLayoutKind::Flt8
                                                                : ModuleLayoutKind::Mod31);
  }
}

TEST(ModuleFormats, OtherTrackersFormatsAreNamed) {
  struct Case {
    size_t offset;
    std::string magic;
    std::string name;
  };
  const Case cases[] = {
      {0, "Extended Module: ", "a FastTracker 2 module (XM)"},
      {44, "SCRM", "a Scream Tracker 3 module (S3M)"},
      {0, "IMPM", "an Impulse Tracker module (IT)"},
      {0, "MMD1", "a MED or OctaMED module (MED)"},
      {0, std::string("MTM\x10", 4), "a MultiTracker module (MTM)"},
      {0, "if", "a Composer 669 module (669)"},
      {0, "JN", "a Composer 669 module (669)"},
  };
  for (const Case& c : cases) {
    for (const size_t size : {size_t{300}, size_t{5000}}) {  // shorter and longer than a MOD header
      std::vector<uint8_t> file(size, 0x20);
      std::memcpy(file.data() + c.offset, c.magic.data(), c.magic.size());
      const auto got = Recognise(file);
      ASSERT_TRUE(std::holds_alternative<ForeignModule>(got)) << c.name << " " << size;
      EXPECT_EQ(std::get<ForeignModule>(got).name, c.name);
    }
  }
  // A MOD signature wins over a title that happens to start like a 669 file.
  TestModule m(4, 1);
  std::vector<uint8_t> titled = m.Encode();
  std::memcpy(titled.data(), "if only", 7);
  EXPECT_TRUE(std::holds_alternative<ModuleFormat>(Recognise(titled)));
}

TEST(ModuleFormats, ASoundtrackerModuleIsKnownByItsShape) {
  const TestModule song = SongOf(4, 3);
  const std::vector<uint8_t> st = musictest::SoundtrackerBytes(song);
  const auto got = Recognise(st);
  ASSERT_TRUE(std::holds_alternative<ModuleFormat>(got));
  EXPECT_EQ(std::get<ModuleFormat>(got).layout, ModuleLayoutKind::Soundtracker15);
  EXPECT_EQ(std::get<ModuleFormat>(got).channels, 4);
  EXPECT_EQ(StoredModuleBytes(st, std::get<ModuleFormat>(got)), st.size());

  // Each bound of the shape broken once: then it is not a module at all.
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    size_t size;  // 0: as it is
  };
  const Case cases[] = {
      {"song length 0", 470, 0, 0},
      {"song length 129", 470, 129, 0},
      {"an order of 64", 472 + 100, 64, 0},
      {"volume 65", 20 + 25, 65, 0},
      {"a finetune byte of 16", 20 + 24, 16, 0},
      {"a sample of 8000h words", 20 + 22, 0x80, 0},
      {"samples cut short", 0, 0, st.size() - 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> broken = st;
    if (c.size != 0)
      broken.resize(c.size);
    else
      broken[c.at] = c.value;
    const auto refused = Recognise(broken);
    ASSERT_TRUE(std::holds_alternative<ModuleProblem>(refused)) << c.name;
    EXPECT_EQ(std::get<ModuleProblem>(refused).offset, 1080u) << c.name;
  }
}

// Converted, the older layouts are the same bytes as the module written in
// the player's layout to begin with.
TEST(ModuleFormats, OlderLayoutsConvertToThePlayersByteForByte) {
  const TestModule four = SongOf(4, 3);
  const std::vector<uint8_t> st = musictest::SoundtrackerBytes(four);
  EXPECT_EQ(ToPlayerLayout(st, std::get<ModuleFormat>(Recognise(st))), four.Encode());

  const TestModule eight = SongOf(8, 3);
  const std::vector<uint8_t> flt8 = musictest::Flt8Bytes(eight);
  const auto format = std::get<ModuleFormat>(Recognise(flt8));
  EXPECT_EQ(format.channels, 8);
  EXPECT_EQ(StoredModuleBytes(flt8, format), flt8.size());
  std::vector<uint8_t> expected = eight.Encode();
  std::memcpy(expected.data() + 1080, "FLT8", 4);
  EXPECT_EQ(ToPlayerLayout(flt8, format), expected);
  // Cut short, it converts as far as it goes and the size check has the rest.
  const std::vector<uint8_t> cut(flt8.begin(), flt8.begin() + 3000);
  EXPECT_LT(ToPlayerLayout(cut, format).size(), expected.size());
}

}  // namespace
}  // namespace velmora
