/*
 * Damages a valid cube block one 16-bit value at a time and checks the text CheckObject gives for
 * each fault, along with short, long, Gouraud-shaded and largest blocks. The header's faceCount
 * and vertexCount sit little-endian at bytes 0 and 2, and faces are 18-byte records from byte 64.
 * Each message starts with the fault's offset, counted from the base passed in, which is 0 unless
 * given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render3d/object_format.h"
#include "support/test_objects.h"

namespace velmora {
namespace {

struct Damage {
  const char* name;
  // 64 + 18 x f + k reaches field k of face f: 2 and 4 are vertex references 1 and 2, 6 the face
  // normal, 8 and 12 vertex normals 0 and 2.
  std::size_t at;  // byte to overwrite with a 16-bit value
  uint16_t value;
  const char* message;  // expected line, with the block at offset 1000
};

// The cube: 12 faces and 8 vertices, 64 + 24 x 12 + 12 x 8 = 448 bytes.
TEST(CheckObject, NamesTheFaceAndOffsetOfABadReference) {
  const Damage cases[] = {
      {"vertex not a multiple of 6", 64 + 18 * 5 + 2, 7,
       "offset 1154: face 5: vertex 1 reference 7 is not a multiple of 6"},
      {"vertex past the array", 64 + 18 * 0 + 4, 48,
       "offset 1064: face 0: vertex 2 reference 48 points past the vertex array (8 records)"},
      {"face normal past the array", 64 + 18 * 11 + 6, 72,
       "offset 1262: face 11: face normal reference 72 points past the face normal array (12 "
       "records)"},
      {"vertex normal odd", 64 + 18 * 3 + 12, 3,
       "offset 1118: face 3: vertex normal 2 reference 3 is not a multiple of 6"},
      {"vertex normal past", 64 + 18 * 3 + 8, 0xFFFE,
       "offset 1118: face 3: vertex normal 0 reference 65534 is not a multiple of 6"},
      {"faceCount beyond the work arrays", 0, 3642,
       "offset 1000: faceCount 3642 exceeds the renderer's 3641 faces"},
      {"vertexCount beyond the work arrays", 2, 5001,
       "offset 1000: vertexCount 5001 exceeds the renderer's 5000 vertices"},
      {"counts longer than the block", 0, 13,
       "offset 1000: block is 448 bytes but its counts (13 faces, 8 vertices) need 472"},
      {"no faces", 0, 0, "offset 1000: faceCount is 0"},
      {"no vertices", 2, 0, "offset 1000: vertexCount is 0"},
  };
  const auto cube = testing::MakeCube(100);
  ASSERT_EQ(cube.size(), 448u);
  ASSERT_FALSE(CheckObject(cube));
  for (const auto& c : cases) {
    // An exact-size heap copy, so that the sanitizer build sees any read past it.
    auto copy = std::make_unique<uint8_t[]>(cube.size());
    std::copy(cube.begin(), cube.end(), copy.get());
    WriteU16(copy.get() + c.at, c.value);
    const auto problem = CheckObject({copy.get(), cube.size()}, 1000);
    ASSERT_TRUE(problem) << c.name;
    EXPECT_EQ(*problem, c.message) << c.name;
    // When one of the two header counts is damaged (offset under 4), ObjectFits must also refuse
    // the block; other cases are not checked here.
    EXPECT_FALSE(ObjectFits({copy.get(), cube.size()}) && c.at < 4) << c.name;
  }
}

TEST(CheckObject, ShortBlocks) {
  const auto cube = testing::MakeCube(100);
  for (std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{63}}) {
    // Sizes 0, 10 and 63 are all under the 64-byte header, and each is named in the message.
    auto copy = std::make_unique<uint8_t[]>(size + 1);
    EXPECT_EQ(CheckObject({copy.get(), size}), "offset 0: object block is " + std::to_string(size) +
                                                   " bytes, shorter than its 64-byte header");
    EXPECT_FALSE(ObjectFits({copy.get(), size}));
  }
  // Truncated cubes of 64, 101, 138 and so on up to 434 bytes must all be refused.
  for (std::size_t size = 64; size < cube.size(); size += 37) {
    auto copy = std::make_unique<uint8_t[]>(size);
    std::copy(cube.begin(), cube.begin() + static_cast<std::ptrdiff_t>(size), copy.get());
    EXPECT_TRUE(CheckObject({copy.get(), size})) << size;
  }
  // Trailing bytes past the arrays are allowed: the scenes load whole items.
  auto longer = cube;
  longer.resize(cube.size() + 100);
  EXPECT_FALSE(CheckObject(longer));
}

TEST(CheckObject, GouraudLimitFollowsTheHeadersShading) {
  auto block = testing::MakeTorus(16, 8, 1000, 400, 1668);
  EXPECT_FALSE(CheckObject(block));
  // Setting shading 1 lowers the vertex limit to 1667, so the 1668-vertex torus that passed before
  // now fails, and a 1667-vertex one passes.
  SetObjectShading(block, 1);
  EXPECT_EQ(CheckObject(block),
            "offset 0: vertexCount 1668 exceeds the 1667 vertices that Gouraud shading can light");
  block = testing::MakeTorus(16, 8, 1000, 400, 1667);
  SetObjectShading(block, 1);
  EXPECT_FALSE(CheckObject(block));
}

TEST(CheckObject, LargestObjectsFit) {
  // Sized for exactly kMaxFaces faces and kMaxVertices vertices; every reference is 0, which is a
  // multiple of 6 and points at the first record.
  std::vector<uint8_t> block(64 + 24 * kMaxFaces + 12 * kMaxVertices, 0);
  block[0] = kMaxFaces & 0xFF;
  block[1] = kMaxFaces >> 8;
  block[2] = kMaxVertices & 0xFF;
  block[3] = kMaxVertices >> 8;
  EXPECT_FALSE(CheckObject(block));
}

}  // namespace
}  // namespace velmora
