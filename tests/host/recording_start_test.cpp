// The start of the recordings: the sound is cut at the start scene's moment
// (what the card made before it is rendered and dropped first), and nothing
// passes before; without a start scene everything passes from the first call.
#include "host/recording_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using Kind = velmora::Happening::Kind;

struct Counter final : pc::AudioSink {
  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override {
    (void)rateHz;
    for (size_t i = 0; i < frames; ++i) values.push_back(stereo[2 * i]);
  }
  std::vector<int16_t> values;
};

struct Seen final : pc::PcHost {
  [[nodiscard]] bool WantsImages() const override { return true; }
  void Retrace(uint64_t frame, pc::Ticks, const pc::ShownImage*) override {
    lines.push_back("retrace " + std::to_string(frame));
  }
  void Happening(pc::Ticks at, const velmora::Happening& h) override {
    lines.push_back(std::to_string(at) + " happening " + std::to_string(static_cast<int>(h.kind)));
  }
  void Console(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// A card that has made samples 1..n up to the moment, `made` of which are
// still to be handed out when the start comes.
struct Card {
  int16_t next = 1;
  void Make(pc::AudioSink* sink, int count) {
    for (int i = 0; i < count; ++i, ++next) {
      const int16_t frame[2] = {next, next};
      sink->Samples(frame, 1, 34300);
    }
  }
};

TEST(RecordingStart, TheSoundBeginsExactlyAtTheStartScene) {
  Counter sound;
  Seen seen;
  Card card;
  RecordingStart start(3, &seen, &sound);
  // At the start the card renders what it still owes (3 samples) into the closed gate.
  start.SetSoundCatchUp([&] { card.Make(start.Sound(), 3); });
  EXPECT_FALSE(start.WantsImages());
  start.Console("Do you want GUS music (Y/N) ? ");
  card.Make(start.Sound(), 10);
  start.Retrace(1, 100, nullptr);
  start.Happening(150, {Kind::PlayerStart});
  start.Happening(200, {Kind::SceneStart, 0, 0, 0, 1});
  start.Happening(300, {Kind::SceneStart, 0, 0, 0, 3});
  EXPECT_TRUE(start.Recording());
  EXPECT_TRUE(start.WantsImages());
  card.Make(start.Sound(), 2);
  start.Retrace(2, 400, nullptr);
  EXPECT_EQ(sound.values, (std::vector<int16_t>{14, 15}));
  EXPECT_EQ(seen.lines,
            (std::vector<std::string>{"Do you want GUS music (Y/N) ? ",
                                      "150 happening " + std::to_string(int(Kind::PlayerStart)),
                                      "300 happening " + std::to_string(int(Kind::SceneStart)),
                                      "retrace 2"}));
}

TEST(RecordingStart, WithoutAStartSceneEverythingPasses) {
  Counter sound;
  Seen seen;
  Card card;
  RecordingStart start(0, &seen, &sound);
  card.Make(start.Sound(), 4);
  start.Retrace(1, 100, nullptr);
  start.Happening(150, {Kind::PlayerStart});
  EXPECT_EQ(sound.values, (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(RecordingStart(0, nullptr, nullptr).Sound(), nullptr);
}

}  // namespace
}  // namespace host
