/*
 * Tests the polar flow scene from its tables up: the signed ripple table, the swirl and tunnel
 * rules that turn a map entry (u, v) and a phase into a texel row and column with byte wrap, and
 * the rule that one phase moves every texel by the same move. Frame tests draw into a mode 0x13
 * screen from the rule-built polar map and check every pixel against the rule. Scene runs drive
 * RunPolarFlows with SyncFlag raised at chosen retraces and name each shown image by its content
 * with ImageIdentifier. They then check the order of pictures, the phase that FlowState carries
 * across them, and the palettes.
 */
#include "scenes/polar_flows.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "scene_rig.h"

namespace velmora {
namespace {

using testing::RulePolarMap;
using testing::TestAssetFile;
using testing::TestTexel;

// Each entry is signed, so it can move a row up or down. One period rises from 4 to 20, falls
// through 0 to -20 and climbs back to 0.
TEST(RippleWave, RepeatsItsSignedPeriodOf38) {
  constexpr int kPeriod[38] = {4,   8,   12,  14,  16,  18,  18,  20,  20,  20,  20,  18,  18,
                               16,  14,  12,  8,   4,   0,   -4,  -8,  -12, -14, -16, -18, -18,
                               -20, -20, -20, -20, -18, -18, -16, -14, -12, -8,  -4,  0};
  // Fourteen periods make 532 entries, so any radius byte from 0 to 255 indexes inside the table.
  ASSERT_EQ(RippleWave.size(), 14u * 38u);
  for (size_t i = 0; i < RippleWave.size(); ++i)
    ASSERT_EQ(RippleWave[i], kPeriod[i % 38]) << "i=" << i;
  EXPECT_EQ(RippleWave[25], -18);
  EXPECT_EQ(RippleWave[255], -20);  // the last entry a radius byte reaches: 255 = 6 * 38 + 27
}

// One row of the parametrised rule test: the inputs u, v and phase, and the row and column the
// rule must give after wrapping to a byte.
struct TexelCase {
  const char* what;
  Texel (*rule)(uint8_t, uint8_t, uint8_t);
  uint8_t u, v, phase;
  uint8_t row, column;
};

class TexelRuleTest : public ::testing::TestWithParam<TexelCase> {};

TEST_P(TexelRuleTest, ByteArithmeticWraps) {
  const TexelCase& c = GetParam();
  const Texel t = c.rule(c.u, c.v, c.phase);
  EXPECT_EQ(t.row, c.row);
  EXPECT_EQ(t.column, c.column);
}

// The swirl cases agree with row = v + RippleWave[v] + phase and column = u + v + phase, so (200,
// 100, 250) gives 100 - 18 + 250 = 332, which wraps to 76, and 550, which wraps to 38. The tunnel
// cases agree with row = u + phase and column = v - phase, so (10, 5, 250) gives 4 and 11.
INSTANTIATE_TEST_SUITE_P(
    Rules, TexelRuleTest,
    ::testing::Values(TexelCase{"swirl_centre", SwirlTexel, 128, 0, 0, 4, 128},
                      TexelCase{"swirl_ripple_is_signed", SwirlTexel, 3, 25, 0, 7, 28},
                      TexelCase{"swirl_phase_moves_both_axes", SwirlTexel, 3, 25, 10, 17, 38},
                      TexelCase{"swirl_row_wraps_below_zero", SwirlTexel, 0, 27, 0, 7,
                                27},  // 27 - 20
                      TexelCase{"swirl_wraps_above_255", SwirlTexel, 200, 100, 250, 76, 38},
                      TexelCase{"swirl_last_radius", SwirlTexel, 0, 255, 255, 234, 254},
                      TexelCase{"tunnel_plain", TunnelTexel, 10, 5, 0, 10, 5},
                      TexelCase{"tunnel_turns_and_moves_out", TunnelTexel, 10, 5, 250, 4, 11}),
    [](const auto& test) { return std::string(test.param.what); });

// A frame draws each pixel from its place at phase 0 moved by the phase's one
// move: that holds only if the rule moves every texel alike, which this
// checks for every angle, radius and phase.
TEST(PolarFlows, EachRuleMovesEveryTexelAlike) {
  // Pairs each rule with the function that gives the single move a phase applies to all texels.
  struct RuleCase {
    const char* name;
    Texel (*rule)(uint8_t, uint8_t, uint8_t);
    TexelMove (*move)(uint8_t);
  };
  const RuleCase rules[] = {{"swirl", SwirlTexel, SwirlMove}, {"tunnel", TunnelTexel, TunnelMove}};
  for (const RuleCase& r : rules) {
    // All 256 phases times 65536 map entries for both rules is about 33.5 million checks, so
    // ASSERT stops at the first mismatch.
    for (int phase = 0; phase < 256; ++phase) {
      const TexelMove move = r.move(static_cast<uint8_t>(phase));
      for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
          // The texel at phase 0, placed by TexelPlace and moved, must equal the texel the rule
          // gives at this phase, compared as row << 8 | column.
          const Texel still = r.rule(static_cast<uint8_t>(u), static_cast<uint8_t>(v), 0);
          const Texel moved =
              r.rule(static_cast<uint8_t>(u), static_cast<uint8_t>(v), static_cast<uint8_t>(phase));
          ASSERT_EQ(MovedTexel(TexelPlace(still.row, still.column), move),
                    uint32_t{moved.row} << 8 | moved.column)
              << r.name << " u=" << u << " v=" << v << " phase=" << phase;
        }
      }
    }
  }
}

// A mode 0x13 machine with the rule-built polar map, which holds two bytes (u, v) per screen
// pixel, and a 256 by 256 picture indexed row << 8 | column whose texels are TestTexel with salt
// 3.
struct SwirlScreen {
  pc::Pc machine{pc::PcConfig{}};
  std::vector<uint8_t> map = RulePolarMap();
  std::vector<uint8_t> texels = std::vector<uint8_t>(65536);
  SwirlScreen() {
    machine.SetVideoMode(0x13);
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = TestTexel(3, i >> 8, i & 255);
  }
};

TEST(PolarFlows, FirstSwirlFrameShowsTexel4_128AtTheCentre) {
  SwirlScreen s;
  FlowState state;
  // The screen below matches phase 0 and the phase afterwards is 255, so the swirl draws at the
  // current phase and then steps it down by one.
  DrawSwirlFrame(s.machine, s.texels.data(), SwirlPlaces(s.map.data()), state);
  EXPECT_EQ(state.FlowPhase, 255);
  std::vector<uint8_t> screen(64000);
  s.machine.ScreenRead(0, screen.data(), 64000);
  // Texel (4, 128) is what the swirl_centre case gives for u 128, v 0.
  EXPECT_EQ(screen[100 * 320 + 160], TestTexel(3, 4, 128));
  for (uint32_t i = 0; i < 64000; ++i) {
    const int u = s.map[2 * i];
    const int v = s.map[2 * i + 1];
    // At phase 0 the row is v plus its signed ripple, wrapped to a byte, and the column is u + v.
    const auto row = static_cast<uint8_t>(v + RippleWave[static_cast<size_t>(v)]);
    ASSERT_EQ(screen[i], TestTexel(3, row, static_cast<uint8_t>(u + v))) << "pixel " << i;
  }
}

TEST(PolarFlows, TunnelFrameDrawsEveryPixelAndStepsThePhaseUp) {
  SwirlScreen s;
  // Starting at 255 shows the step up wrapping: the frame is drawn at phase 255 and the phase ends
  // at 0.
  FlowState state{255};
  DrawTunnelFrame(s.machine, s.texels.data(), TunnelPlaces(s.map.data()), state);
  EXPECT_EQ(state.FlowPhase, 0);
  std::vector<uint8_t> screen(64000);
  s.machine.ScreenRead(0, screen.data(), 64000);
  for (uint32_t i = 0; i < 64000; ++i) {
    // At phase 255, row u + 255 is u - 1 and column v - 255 is v + 1, each wrapped to a byte.
    const auto row = static_cast<uint8_t>(s.map[2 * i] + 255);
    const auto column = static_cast<uint8_t>(s.map[2 * i + 1] - 255);
    ASSERT_EQ(screen[i], TestTexel(3, row, column)) << "pixel " << i;
  }
}

// What a shown image is: one of the scene's pictures, drawn as a swirl or a
// tunnel at some FlowPhase, or copied still, or the cleared screen.
struct Identity {
  std::string picture;  // "" for the cleared screen
  uint8_t phase = 0;
};

// Names a shown image by comparing it with each image the scene can produce, using the same map
// and rules as the scene. The checks run in order: cleared screen, the two stills, then each flow
// picture at each of its 256 phases, and the first match wins.
class ImageIdentifier {
 public:
  ImageIdentifier() : map_(RulePolarMap()) {}

  [[nodiscard]] std::optional<Identity> Identify(const pc::ShownImage& image) const {
    // An image of any other size is not a mode 0x13 frame and cannot be named.
    if (image.width != 320 || image.height != 200) return std::nullopt;
    // An all-zero image is taken as the cleared screen before any picture is tried.
    if (std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t p) { return p == 0; })) {
      return Identity{"", 0};
    }
    for (const char* still : {"flow_still_1", "flow_still_2"}) {
      // A still shows its picture unmoved: screen row y and column x read texel (y, x).
      if (Matches(image, [&](uint32_t i) {
            return TestTexel(TestAssetFile::Salt(still), i / 320, i % 320);
          })) {
        return Identity{still, 0};
      }
    }
    // Up to 768 candidate images are tried here, and the sampled pass in Matches rejects most of
    // them cheaply.
    for (const char* name : {"swirl_1", "tunnel", "swirl_2"}) {
      const uint32_t salt = TestAssetFile::Salt(name);
      const bool tunnel = std::string_view(name) == "tunnel";
      for (uint32_t phase = 0; phase < 256; ++phase) {
        const auto expected = [&](uint32_t i) {
          const auto p = static_cast<uint8_t>(phase);
          const Texel t = tunnel ? TunnelTexel(map_[2 * i], map_[2 * i + 1], p)
                                 : SwirlTexel(map_[2 * i], map_[2 * i + 1], p);
          return TestTexel(salt, t.row, t.column);
        };
        if (Matches(image, expected)) return Identity{name, static_cast<uint8_t>(phase)};
      }
    }
    return std::nullopt;
  }

 private:
  template <typename Expected>
  static bool Matches(const pc::ShownImage& image, Expected expected) {
    // Checking every 997th pixel (65 samples) rejects most wrong candidates before the full pass
    // over all 64000 pixels.
    for (uint32_t i = 0; i < 64000; i += 997) {  // a quick look first
      if (image.pixels[i] != expected(i)) return false;
    }
    for (uint32_t i = 0; i < 64000; ++i) {
      if (image.pixels[i] != expected(i)) return false;
    }
    return true;
  }

  std::vector<uint8_t> map_;
};

class PolarFlowsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The asset file is written once for the whole suite and shared by its tests, and
    // TearDownTestSuite deletes it.
    file_ = new testing::WrittenAssetFile(TestAssetFile{}, "flows_assets");
  }
  static void TearDownTestSuite() { delete file_; }
  static testing::WrittenAssetFile* file_;
};
testing::WrittenAssetFile* PolarFlowsRun::file_ = nullptr;

// Runs the scene with SyncFlag raised at the given retraces (counted from
// the scene's start) and names every image the monitor showed.
struct FlowsRun {
  // Holds one identity for each image that could be named; an unknown image fails the test but
  // adds nothing here.
  std::vector<Identity> shown;
  std::vector<std::array<uint8_t, 768>> palettes;
  FlowState state;
  // SyncFlag as the scene left it on return.
  uint8_t flagAtEnd = 0;
};

FlowsRun RunFlows(const std::string& assets, uint8_t startPhase, std::set<uint64_t> eventRetraces) {
  testing::SceneRig rig(assets);
  FlowsRun run;
  run.state.FlowPhase = startPhase;
  ImageIdentifier identifier;
  // Retraces are counted from 1, so an entry n in eventRetraces raises the flag inside the
  // callback for the n-th retrace.
  uint64_t retraces = 0;
  rig.shown.onRetrace = [&](uint64_t, const pc::ShownImage& image) {
    ++retraces;
    const std::optional<Identity> identity = identifier.Identify(image);
    EXPECT_TRUE(identity.has_value()) << "retrace " << retraces << " shows an unknown image";
    if (identity) run.shown.push_back(*identity);
    run.palettes.push_back(image.palette);
    if (eventRetraces.contains(retraces)) rig.player.SyncFlag = 1;
  };
  rig.player.SyncFlag = 1;  // an event before the scene is dropped at its start
  RunPolarFlows(rig.context, run.state);
  run.flagAtEnd = rig.player.SyncFlag;
  return run;
}

// The runs of one picture in the order they were shown.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Phases(
    const std::vector<Identity>& shown) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> phases;
  for (const Identity& id : shown) {
    // A new run starts whenever the picture changes, so pictures A, A, B, A give three runs, not
    // two.
    if (phases.empty() || phases.back().first != id.picture) phases.push_back({id.picture, {}});
    phases.back().second.push_back(id.phase);
  }
  return phases;
}

void ExpectSteps(const std::vector<uint8_t>& phases, int step, const std::string& what) {
  for (size_t k = 1; k < phases.size(); ++k) {
    // The step is applied with byte wrap, so from 0 a step of -1 expects 255.
    ASSERT_EQ(phases[k], static_cast<uint8_t>(phases[k - 1] + step)) << what << " frame " << k;
  }
}

TEST_F(PolarFlowsRun, FivePhasesOnFiveEventsWithFlowPhaseCarriedAcross) {
  const FlowsRun run = RunFlows(file_->path, 0, {60, 100, 170, 200, 240});
  const auto phases = Phases(run.shown);
  // Five events give five flow or still pictures after the cleared screen.
  ASSERT_EQ(phases.size(), 6u);
  EXPECT_EQ(phases[0].first, "");  // the mode set's cleared screen
  EXPECT_EQ(phases[1].first, "swirl_1");
  EXPECT_EQ(phases[2].first, "tunnel");
  EXPECT_EQ(phases[3].first, "swirl_2");
  EXPECT_EQ(phases[4].first, "flow_still_1");
  EXPECT_EQ(phases[5].first, "flow_still_2");
  // Each frame is shown once, one per retrace, and FlowPhase runs on across phases.
  EXPECT_EQ(phases[1].second.front(), 0);
  ExpectSteps(phases[1].second, -1, "swirl 1");
  EXPECT_EQ(phases[2].second.front(), static_cast<uint8_t>(phases[1].second.back() - 1));
  // The swirl ran down from 0, so after n frames its last shown phase was 257 - n and the tunnel
  // begins one lower. With 40 frames, that is 217 and then 216.
  EXPECT_EQ(phases[2].second.front(), static_cast<uint8_t>(256 - phases[1].second.size()));
  ExpectSteps(phases[2].second, +1, "tunnel");
  // The tunnel drew its last shown frame and then stepped up, so the second swirl starts one
  // higher.
  EXPECT_EQ(phases[3].second.front(), static_cast<uint8_t>(phases[2].second.back() + 1));
  ExpectSteps(phases[3].second, -1, "swirl 2");
  // The last swirl frame is drawn but never shown: the still picture covers it at once.
  EXPECT_EQ(run.state.FlowPhase, static_cast<uint8_t>(phases[3].second.back() - 2));
  // The event that ends the scene is consumed like the others.
  EXPECT_EQ(run.flagAtEnd, 0);
  // Every image shows its own picture's palette; the last frame of a swirl or
  // tunnel may already show the next picture's, which takes effect at once.
  const auto paletteOf = [](const std::string& picture, const std::array<uint8_t, 768>& palette) {
    const uint32_t salt = TestAssetFile::Salt(picture);
    for (uint32_t i = 0; i < 768; ++i) {
      if (palette[i] != testing::TestPaletteByte(salt, i)) return false;
    }
    return true;
  };
  // Skips the cleared-screen run, whose palette is not checked.
  for (size_t k = phases[0].second.size(); k < run.shown.size(); ++k) {
    const std::string& own = run.shown[k].picture;
    // last marks an image whose next image is a different picture.
    const bool last = k + 1 < run.shown.size() && run.shown[k + 1].picture != own;
    EXPECT_TRUE(paletteOf(own, run.palettes[k]) ||
                (last && paletteOf(run.shown[k + 1].picture, run.palettes[k])))
        << "image " << k << " of " << own;
  }
}

TEST_F(PolarFlowsRun, AnEventDuringALoadEndsTheNextPhaseAfterOneFrame) {
  // The second event comes at the next retrace, before the tunnel's first frame ends.
  const FlowsRun run = RunFlows(file_->path, 77, {30, 31, 50, 60, 61});
  const auto phases = Phases(run.shown);
  ASSERT_EQ(phases.size(), 6u);
  EXPECT_EQ(phases[1].second.front(), 77);
  EXPECT_EQ(phases[2].first, "tunnel");
  // The event at retrace 31 ends the tunnel after its one frame.
  EXPECT_EQ(phases[2].second.size(), 1u);
  // The tunnel drew once and stepped up, so swirl_2 starts one above it.
  EXPECT_EQ(phases[3].second.front(), static_cast<uint8_t>(phases[2].second.front() + 1));
  EXPECT_EQ(phases[4].first, "flow_still_1");
  EXPECT_EQ(phases[5].first, "flow_still_2");
}

}  // namespace
}  // namespace velmora
