#include "host/image_mailbox.h"

#include <gtest/gtest.h>

#include "host/image_colours.h"

namespace host {
namespace {

pc::ShownImage Image(uint8_t fill) {
  pc::ShownImage image;
  image.width = 4;
  image.height = 2;
  image.pixels.assign(8, fill);
  image.mode = "320x200";
  return image;
}

TEST(ImageMailbox, TheWindowGetsOnlyTheNewestAndEachImageOnce) {
  ImageMailbox box;
  pc::ShownImage taken;
  EXPECT_FALSE(box.TakeNewest(taken));
  EXPECT_TRUE(box.Post(Image(1)));
  EXPECT_TRUE(box.Post(Image(2)));
  ASSERT_TRUE(box.TakeNewest(taken));
  EXPECT_EQ(taken.pixels[0], 2);
  EXPECT_FALSE(box.TakeNewest(taken));
}

TEST(ImageMailbox, AnUnchangedImageIsNotPostedAgainButAPaletteChangeIs) {
  ImageMailbox box;
  pc::ShownImage taken;
  EXPECT_TRUE(box.Post(Image(7)));
  EXPECT_FALSE(box.Post(Image(7)));
  pc::ShownImage faded = Image(7);
  faded.palette[0] = 63;
  EXPECT_TRUE(box.Post(faded));
  ASSERT_TRUE(box.TakeNewest(taken));
  EXPECT_EQ(taken.palette[0], 63);
}

TEST(ImageColours, SixBitDacValuesSpanTheFullEightBitRange) {
  pc::ShownImage image = Image(0);
  image.pixels = {0, 1, 2, 3, 0, 1, 2, 3};
  const uint8_t dac[] = {0, 0, 0, 63, 63, 63, 63, 0, 0, 32, 16, 1};
  std::copy(std::begin(dac), std::end(dac), image.palette.begin());
  std::vector<uint32_t> argb;
  ImageToArgb(image, argb);
  ASSERT_EQ(argb.size(), 8u);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[1], 0xFFFFFFFFu);
  EXPECT_EQ(argb[2], 0xFFFF0000u);
  EXPECT_EQ(argb[3], 0xFF824104u);
  EXPECT_EQ(argb[7], argb[3]);
}

}  // namespace
}  // namespace host
