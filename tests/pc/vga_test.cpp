#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pc/pc.h"
#include "pc/vga.h"
#include "services/machine_services.h"
#include "support/each_simd_cap.h"

namespace pc {
namespace {

TEST(Retrace, SeventyPointZeroEightSixFramesASecond) {
  EXPECT_EQ(RetraceNumberAt(kPitHz * 1000), 70086u);  // 70.0863 Hz
  for (uint64_t n : {1ull, 2ull, 70ull, 123457ull}) {
    const Ticks s = RetraceStart(n);
    EXPECT_EQ(RetraceNumberAt(s), n);
    EXPECT_EQ(RetraceNumberAt(s - 1), n - 1);
    EXPECT_TRUE(InRetrace(s));
    EXPECT_TRUE(InRetrace(s + kRetraceTicks - 1));
    EXPECT_FALSE(InRetrace(s + kRetraceTicks));
    EXPECT_EQ(NextRetraceEdge(s), s + kRetraceTicks);
    EXPECT_EQ(NextRetraceEdge(s + kRetraceTicks), RetraceStart(n + 1));
  }
}

TEST(Retrace, WaitsReturnAtTheEdgesThroughPortReads) {
  Pc machine{PcConfig{}};
  velmora::WaitRetraceStart(machine);
  const uint64_t n = RetraceNumberAt(machine.Now());
  EXPECT_EQ(machine.Now(), RetraceStart(n));
  EXPECT_EQ(machine.In8(0x3DA) & 8, 8);
  velmora::WaitRetraceEnd(machine);
  EXPECT_EQ(machine.Now(), RetraceStart(n) + kRetraceTicks);
  EXPECT_EQ(machine.In8(0x3DA) & 8, 0);
  velmora::WaitRetraceStart(machine);
  EXPECT_EQ(machine.Now(), RetraceStart(n + 1));
}

TEST(Vga, PaletteWritesStepTheIndexAfterEachBlue) {
  Pc machine{PcConfig{}};
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  velmora::SetPalette(machine, palette);
  EXPECT_EQ(machine.GetVga().dac[3 * 200 + 1], (3 * 200 + 1) % 64);
  machine.Out8(0x3C8, 255);
  for (const int v : {1, 2, 3, 4, 5, 6})
    machine.Out8(0x3C9, static_cast<uint8_t>(v));  // wraps to colour 0
  EXPECT_EQ(machine.GetVga().dac[255 * 3 + 2], 3);
  EXPECT_EQ(machine.GetVga().dac[0], 4);
}

TEST(Vga, Mode13hShowsTheScreenWindowRowByRow) {
  Pc machine{PcConfig{}};
  machine.SetVideoMode(0x13);
  std::vector<uint8_t> picture(64000);
  for (uint32_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 13 + i / 320);
  machine.ScreenWrite(0, picture.data(), 64000);
  ShownImage image;
  PresentVga(machine.GetVga(), BuiltinVgaFont(), image);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_STREQ(image.mode, "320x200");
  EXPECT_EQ(image.pixels, picture);
}

void SetSequencer(Pc& machine, uint8_t index, uint8_t value) {
  machine.Out8(0x3C4, index);
  machine.Out8(0x3C5, value);
}

void SetCrtc(Pc& machine, uint8_t index, uint8_t value) {
  machine.Out8(0x3D4, index);
  machine.Out8(0x3D5, value);
}

// The unchained 320x400 mode as the relief programs it, in its order.
void ProgramUnchained400(Pc& machine) {
  machine.SetVideoMode(0x13);
  SetSequencer(machine, 0x04, 0x06);
  SetCrtc(machine, 0x14, 0x00);
  SetCrtc(machine, 0x17, 0xE3);
  SetCrtc(machine, 0x13, 0x28);
  SetSequencer(machine, 0x02, 0x0F);
  SetCrtc(machine, 0x09, 0x00);
  const std::vector<uint8_t> zeros(64000, 0);
  machine.ScreenWrite(0, zeros.data(), 64000);
  SetCrtc(machine, 0x0C, 0x00);
  SetCrtc(machine, 0x0D, 0x00);
}

uint8_t PatternAt(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 7 + y * 3 + (y >> 4)); }

// Writes a picture of `rows` rows the planar way: one map mask per column,
// pixel (x, y) at byte 80 * y + x / 4 of plane x mod 4.
void WritePlanarColumns(Pc& machine, uint32_t rows) {
  for (uint32_t x = 320; x-- > 0;) {
    SetSequencer(machine, 0x02, static_cast<uint8_t>(1u << (x & 3)));
    for (uint32_t y = 0; y < rows; ++y) {
      const uint8_t value = PatternAt(x, y);
      machine.ScreenWrite(80 * y + x / 4, &value, 1);
    }
  }
}

TEST(Vga, UnchainedModeShows400RowsOfPlanarColumns) {
  Pc machine{PcConfig{}};
  ProgramUnchained400(machine);
  WritePlanarColumns(machine, 400);
  ShownImage image;
  PresentVga(machine.GetVga(), BuiltinVgaFont(), image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 400);
  EXPECT_STREQ(image.mode, "320x400");
  for (uint32_t y = 0; y < 400; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      ASSERT_EQ(image.pixels[y * 320 + x], PatternAt(x, y)) << "x=" << x << " y=" << y;
    }
  }
}

TEST(Vga, MapMaskStoresTheByteInEveryEnabledPlaneOnly) {
  Pc machine{PcConfig{}};
  ProgramUnchained400(machine);
  const uint8_t value = 0xA5;
  for (uint8_t mask = 0; mask < 16; ++mask) {
    SetSequencer(machine, 0x02, mask);
    const uint32_t offset = 1000u + mask;
    machine.ScreenWrite(offset, &value, 1);
    for (uint32_t plane = 0; plane < 4; ++plane) {
      const uint8_t expected = ((uint32_t{mask} >> plane) & 1u) ? value : 0;
      EXPECT_EQ(machine.GetVga().planes[plane][offset], expected) << "mask " << int{mask};
    }
  }
}

// Register changes on top of the unchained 320x400 mode and where screen
// pixel (x, y) then comes from: plane x mod 4 at the address given.
struct CrtcCase {
  const char* what;
  std::vector<std::pair<uint8_t, uint8_t>> crtc;
  uint16_t height;
  const char* mode;
  uint32_t (*address)(uint32_t x, uint32_t y);
};

class CrtcLayoutTest : public ::testing::TestWithParam<CrtcCase> {};

TEST_P(CrtcLayoutTest, PresenterFollowsTheRegisters) {
  const CrtcCase& c = GetParam();
  Pc machine{PcConfig{}};
  ProgramUnchained400(machine);
  for (auto [index, value] : c.crtc) SetCrtc(machine, index, value);
  Vga vga = machine.GetVga();
  for (uint32_t plane = 0; plane < 4; ++plane) {
    for (uint32_t a = 0; a < kPlaneSize; ++a)
      vga.planes[plane][a] = static_cast<uint8_t>(a * 5 + plane + (a >> 8));
  }
  ShownImage image;
  PresentVga(vga, BuiltinVgaFont(), image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, c.height);
  EXPECT_STREQ(image.mode, c.mode);
  for (uint32_t y = 0; y < c.height; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      ASSERT_EQ(image.pixels[y * 320 + x], vga.planes[x & 3][c.address(x, y)])
          << "x=" << x << " y=" << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Registers, CrtcLayoutTest,
    ::testing::Values(
        CrtcCase{
            "as_set_up", {}, 400, "320x400", [](uint32_t x, uint32_t y) { return 80 * y + x / 4; }},
        CrtcCase{"start_address_one_row_on",
                 {{0x0C, 0x00}, {0x0D, 0x50}},
                 400,
                 "320x400",
                 [](uint32_t x, uint32_t y) { return 80 * (y + 1) + x / 4; }},
        CrtcCase{"start_address_high_byte_wraps_the_plane",
                 {{0x0C, 0xFF}, {0x0D, 0x00}},
                 400,
                 "320x400",
                 [](uint32_t x, uint32_t y) { return (0xFF00 + 80 * y + x / 4) & 0xFFFF; }},
        CrtcCase{"each_row_scanned_twice",
                 {{0x09, 0x01}},
                 200,
                 "320x200",
                 [](uint32_t x, uint32_t y) { return 80 * y + x / 4; }},
        CrtcCase{"double_scan_bit",
                 {{0x09, 0x80}},
                 200,
                 "320x200",
                 [](uint32_t x, uint32_t y) { return 80 * y + x / 4; }},
        CrtcCase{"wider_offset",
                 {{0x13, 0x50}},
                 400,
                 "320x400",
                 [](uint32_t x, uint32_t y) { return (160 * y + x / 4) & 0xFFFF; }},
        CrtcCase{"doubleword_addressing",
                 {{0x14, 0x40}},
                 400,
                 "320x400",
                 [](uint32_t x, uint32_t y) { return ((80 * y + x / 4) * 4) & 0xFFFF; }},
        CrtcCase{"word_mode",
                 {{0x17, 0xA3}},
                 400,
                 "320x400",
                 [](uint32_t x, uint32_t y) {
                   const uint32_t counter = 80 * y + x / 4;
                   return ((counter << 1) | ((counter >> 15) & 1)) & 0xFFFF;
                 }},
        CrtcCase{"count_by_two",
                 {{0x17, 0xEB}},
                 400,
                 "320x400",
                 [](uint32_t x, uint32_t y) { return 80 * y + x / 8; }}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(Vga, Chain4KeepsTheAddressWithinThePlane) {
  Pc machine{PcConfig{}};
  machine.SetVideoMode(0x13);
  const uint8_t bytes[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  machine.ScreenWrite(64000 - 4, bytes, 4);
  machine.ScreenWrite(4, bytes + 4, 4);
  for (uint32_t plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(machine.GetVga().planes[plane][64000 - 4], bytes[plane]);
    EXPECT_EQ(machine.GetVga().planes[plane][4], bytes[4 + plane]);
    EXPECT_EQ(machine.GetVga().planes[plane][1], 0);  // three of every four bytes stay unused
  }
  // Planar reads of the same memory see the chained bytes where chain-4 put them.
  SetSequencer(machine, 0x04, 0x06);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    machine.Out8(0x3CE, 4);
    machine.Out8(0x3CF, plane);
    uint8_t read = 0;
    machine.ScreenRead(4, &read, 1);
    EXPECT_EQ(read, bytes[4 + plane]);
  }
}

TEST(Vga, Chain4WritesHonourTheMapMask) {
  Pc machine{PcConfig{}};
  machine.SetVideoMode(0x13);
  SetSequencer(machine, 0x02, 0x05);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  machine.ScreenWrite(0, bytes, 4);
  uint8_t back[4] = {};
  machine.ScreenRead(0, back, 4);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], 0);
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(back[3], 0);
}

TEST(Vga, TextModeShowsPrintedCharactersInTheFont) {
  Pc machine{PcConfig{}};
  machine.SetVideoMode(0x03);
  machine.DosPrintString("A$");
  ShownImage image;
  const VgaFont font = BuiltinVgaFont();
  PresentVga(machine.GetVga(), font, image);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  uint32_t lit = 0;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 9; ++x) lit += image.pixels[y * 720 + x] == 7;
  }
  uint32_t expected = 0;
  for (uint32_t y = 0; y < 16; ++y)
    expected += static_cast<uint32_t>(__builtin_popcount(font.rows['A' * 16 + y]));
  EXPECT_EQ(lit, expected);
  EXPECT_GT(lit, 0u);
}

// Mode 13h writes, whole frames and odd stretches (wrapping the window too),
// land byte for byte as chain-4 puts them, and leave the three unused bytes of
// every four in each plane as they were.
TEST(VgaChain4, ScreenWritesLandWhereChainFourPutsThem) {
  std::mt19937 engine(7);
  const auto random = [&engine] { return static_cast<uint32_t>(engine()); };
  struct Case {
    uint32_t offset, count;
  };
  std::vector<Case> cases = {{0, 64000},        {1, 64000}, {3, 200},
                             {0, 67},           {0, 66},    {62, 300},
                             {65536 - 70, 200}, {65535, 5}, {65536 - 64 - 3, 140}};
  for (int i = 0; i < 200; ++i) cases.push_back({random() % 65536u, random() % 700u});
  ForEachSimdCap([&] {
    Vga vga;
    VgaSetMode(vga, 0x13);
    for (const Case& c : cases) {
      for (auto& plane : vga.planes) {
        for (uint8_t& b : plane) b = static_cast<uint8_t>(random());
      }
      Vga expected = vga;
      std::vector<uint8_t> source(c.count);
      for (uint8_t& b : source) b = static_cast<uint8_t>(random());
      for (uint32_t i = 0; i < c.count; ++i) {
        const uint32_t o = (c.offset + i) & 0xFFFF;
        expected.planes[o & 3][o & 0xFFFC] = source[i];
      }
      VgaScreenWrite(vga, c.offset, source.data(), c.count);
      for (uint32_t p = 0; p < 4; ++p) {
        ASSERT_EQ(vga.planes[p], expected.planes[p])
            << "plane " << p << " after " << c.count << " bytes at " << c.offset;
      }
    }
  });
}

}  // namespace
}  // namespace pc
