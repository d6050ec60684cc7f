#include <gtest/gtest.h>

#include "frame/machine_services.h"
#include "pc/pc.h"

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
  for (const int v : {1, 2, 3, 4, 5, 6}) machine.Out8(0x3C9, static_cast<uint8_t>(v));  // wraps to colour 0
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
  for (uint32_t y = 0; y < 16; ++y) expected += static_cast<uint32_t>(__builtin_popcount(font.rows['A' * 16 + y]));
  EXPECT_EQ(lit, expected);
  EXPECT_GT(lit, 0u);
}

}  // namespace
}  // namespace pc
