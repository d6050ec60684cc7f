// The voice stages' port writes for each kind of channel change, written out
// access by access, against the emulated card (whose read-back of a voice's
// position the sample change uses).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "music/gf1_driver.h"
#include "music/gf1_tables.h"
#include "music/voice_stages.h"
#include "pc/gf1_chip.h"
#include "support/fake_machine.h"

namespace velmora {
namespace {

using testing::FakeMachine;
using testing::PortAccess;

// Base port shared by the player settings, the emulated card and every expected access, so the
// fake machine routes the stages' writes to chip_.
constexpr uint16_t kBase = 0x220;

// Builds the access log a stage run should produce: offset 0x102 selects the voice, 0x103 the
// register, then 0x105 takes an 8-bit value or 0x104 a 16-bit one.
struct Expected {
  std::vector<PortAccess> log;
  void Out(uint16_t offset, uint8_t v) {
    log.push_back({PortAccess::Out8, static_cast<uint16_t>(kBase + offset), v});
  }
  void Select(uint8_t voice) { Out(0x102, voice); }
  void Reg8(uint8_t reg, uint8_t v) {
    Out(0x103, reg);
    Out(0x105, v);
  }
  void Reg16(uint8_t reg, uint16_t v) {
    Out(0x103, reg);
    log.push_back({PortAccess::Out16, kBase + 0x104, v});
  }
  void Read16(uint8_t reg) {
    Out(0x103, reg);
    log.push_back({PortAccess::In16, kBase + 0x104, 0});
  }
  // Six 8-bit reads between writes, on port 0 unless given; they are matched by kind and port, so
  // a run that reads elsewhere, as the offset case does with kBase, must pass that port.
  void Settle(uint16_t port = 0x0000) {
    for (int i = 0; i < 6; ++i) log.push_back({PortAccess::In8, port, 0});
  }
  // Splits a card address over a register pair: the first word holds the address from bit 7 up,
  // the second the low 7 bits in its top bits. For 1,300 that is 1300 >> 7 = 10 and (1300 & 0x7F)
  // << 9 = 10,240.
  void Address(uint8_t high, uint32_t a) {
    Reg16(high, static_cast<uint16_t>(a >> 7));
    Reg16(static_cast<uint8_t>(high + 1), static_cast<uint16_t>((a & 0x7F) << 9));
  }
  // Stops any running ramp, writes the high bytes of the lower and the higher level as bounds
  // whatever the direction, then starts it with bit 0x40 set when going down.
  void Ramp(uint16_t from, uint16_t to) {
    Reg8(0x0D, 0x03);
    const bool up = from < to;
    Reg8(0x07, static_cast<uint8_t>((up ? from : to) >> 8));
    Reg8(0x08, static_cast<uint8_t>((up ? to : from) >> 8));
    Reg8(0x0D, up ? 0x00 : 0x40);
  }
  // Levels with the same high byte give no ramp: the ramp is stopped and the level written
  // straight to 0x09. Level(0) to Level(0) in Untouched takes this branch.
  void Volume(uint16_t from, uint16_t to) {
    if ((from >> 8) == (to >> 8)) {
      Reg8(0x0D, 0x03);
      Reg16(0x09, to);
    } else {
      Ramp(from, to);
    }
  }
};

// Values read back are the card's business: compare kinds, ports and written values.
void ExpectLog(const std::vector<PortAccess>& got, const std::vector<PortAccess>& want,
               const std::string& name) {
  // A size mismatch ends the comparison here, so the loop never indexes past the shorter log.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    const bool read = want[i].kind == PortAccess::In8 || want[i].kind == PortAccess::In16;
    EXPECT_EQ(got[i].kind, want[i].kind) << name << " access " << i;
    EXPECT_EQ(got[i].port, want[i].port) << name << " access " << i;
    if (!read) {
      EXPECT_EQ(got[i].value, want[i].value) << name << " access " << i;
    }
  }
}

// The table level a channel volume reaches under the master volume 45 that SetUp sets.
uint16_t Level(uint16_t volume) { return VolumeTable[Scaled(volume, 45)]; }

// Sample 1 at card address 0 (1,000 bytes), sample 2 at 1,000 (500 bytes,
// looped from 100 for 300).
class VoiceStages : public ::testing::Test {
 protected:
  // Sample fields are start, length, then loop start and loop length in the fifth and sixth
  // places, as the class comment's numbers show. GfInit's writes are cleared from the log, and pan
  // equal to pendingPan means no pan write is expected.
  void SetUp() override {
    player_.ChannelCount = 2;
    player_.MasterVolume = 45;
    player_.GusBasePort = kBase;
    player_.module.SampleTable[0] = {0, 1000, 50, 0, 0, 0};
    player_.module.SampleTable[1] = {1000, 500, 50, 0, 100, 300};
    GfInit(machine_, player_.card);
    for (uint8_t v = 0; v < 2; ++v) {
      player_.channels[v].pan = player_.channels[v].pendingPan = 7;
    }
    machine_.log.clear();
  }
  // A sample whose loop is longer than 2 bytes ends at loop start plus length with mode 0x08,
  // otherwise at its length with mode 0. Sample 2 gives end 400 and loop 100, which the stages
  // write as card addresses 1,400 and 1,100.
  void PlaySample(ChannelRecord& r, uint16_t number) {
    const SampleEntry& s = player_.module.SampleTable[number - 1u];
    r.sample = number;
    r.sampleStart = s.dramStart;
    r.loopStart = s.loopStart;
    r.end = s.loopLength > 2 ? static_cast<uint16_t>(s.loopStart + s.loopLength) : s.length;
    r.voiceMode = s.loopLength > 2 ? 0x08 : 0x00;
  }
  // Puts voice 1 at a card address and running, as an earlier note left it.
  void VoiceAt(uint32_t address) {
    GfSelectVoice(machine_, player_.card, 1);
    GfSetAddress(machine_, player_.card, kGfCurrent, address);
    GfSetAddress(machine_, player_.card, kGfEnd, 60000);
    GfWrite8(machine_, player_.card, kGfVoiceControl, 0x00);
    machine_.log.clear();
  }
  // Voice 0 is a channel that changes nothing: volume and frequency only.
  void Untouched(Expected& e) {
    e.Select(0);
    e.Volume(Level(0), Level(0));
    e.Reg16(0x01, 0);
  }

  pc::Gf1Chip chip_{kBase};
  FakeMachine machine_{&chip_};
  PlayerState player_;
};

TEST_F(VoiceStages, SampleNumberWithoutNoteMovesTheVoiceIntoTheNewSample) {
  struct Case {
    const char* name;
    uint32_t voiceAt;  // card address of voice 1 when the stages run
    uint16_t sampleOffset;
    uint32_t expectedAt;  // where the voice goes on in sample 2
  };
  // At 300 in sample 1 (start 0) the voice is 300 bytes in and goes on at 1,300; 700 would pass
  // sample 2's end 400, so it is held at 399; an offset of 256 replaces the distance.
  const Case cases[] = {
      {"same distance from the start", 300, 0, 1000 + 300},
      {"clamped one byte before the new end", 700, 0, 1000 + 399},
      {"a pending offset wins", 300, 256, 1000 + 256},
  };
  for (const Case& c : cases) {
    machine_.log.clear();
    ChannelRecord& r = player_.channels[1];
    r = {};
    r.pan = r.pendingPan = 7;
    PlaySample(r, 1);
    VoiceAt(c.voiceAt);
    // prevSample 1 with sample 2 and trigger mode 1 is the case the test's name describes.
    r.prevSample = 1;
    PlaySample(r, 2);
    // The fade ramps down from Level(30); the update then ramps up from Level(0) to Level(50).
    r.volume = 50;
    r.prevVolume = 30;
    r.triggerMode = 1;
    r.sampleOffset = c.sampleOffset;
    r.frequency = 249;

    VoiceFadeStage(machine_, player_);
    VoiceUpdateStage(machine_, player_);

    Expected e;
    // Fade stage first, then the update stage for voice 0 and voice 1, then a second pass that
    // selects each voice.
    e.Select(1);
    e.Ramp(Level(30), VolumeTable[0]);
    Untouched(e);
    e.Select(1);
    // Reads the position through 0x8A and 0x8B, the read side of the pair written at 0x0A, to
    // learn how far into sample 1 the voice has got.
    e.Read16(0x8A);
    e.Read16(0x8B);
    e.Address(0x0A, c.expectedAt);
    e.Settle();
    e.Address(0x04, 1000 + 400);
    e.Address(0x02, 1000 + 100);
    e.Reg8(0x00, 0x08);
    e.Settle();
    e.Volume(Level(0), Level(50));
    e.Reg16(0x01, 249);
    e.Select(0);
    e.Select(1);
    ExpectLog(machine_.log, e.log, c.name);
    // Bits 0 and 1 of control clear mean running; trigger and offset are consumed from the record.
    EXPECT_EQ(chip_.State().voices[1].control & 0x03, 0) << c.name << ": the voice runs";
    EXPECT_EQ(r.triggerMode, 0);
    EXPECT_EQ(r.sampleOffset, 0);
  }
}

TEST_F(VoiceStages, OtherChangesOfOneTick) {
  struct Case {
    std::string name;
    std::function<void(ChannelRecord&)> setUp;  // voice 1's record after the row
    std::function<void(Expected&)> fade;        // voice 1's part of each stage
    std::function<void(Expected&)> update;
    std::function<void(Expected&)> start;  // second pass, after "select voice 1"
  };
  const Case cases[] = {
      {"a sample number naming the playing sample only resets the volume",
       [](ChannelRecord& r) {
         // Same sample as before: no fade, and the update only moves the volume from 20 to 50 and
         // writes the frequency.
         r.prevSample = 2;
         r.triggerMode = 1;
         r.prevVolume = 20;
         r.volume = 50;
       },
       [](Expected&) {},
       [](Expected& e) {
         e.Volume(Level(20), Level(50));
         e.Reg16(0x01, 300);
       },
       [](Expected&) {}},
      {"an offset without note or sample moves the running voice",
       [](ChannelRecord& r) {
         // An offset alone fades the voice and moves it to 1,000 plus 200 while it keeps running.
         r.prevSample = 2;
         r.sampleOffset = 200;
         r.prevVolume = r.volume = 50;
       },
       [](Expected& e) {
         e.Select(1);
         e.Ramp(Level(50), VolumeTable[0]);
       },
       [](Expected& e) {
         e.Address(0x0A, 1000 + 200);
         e.Settle(kBase);
         e.Volume(Level(0), Level(50));
         e.Reg16(0x01, 300);
       },
       [](Expected&) {}},
      {"a note of the same sample restarts without rewriting end and loop",
       [](ChannelRecord& r) {
         // Trigger mode 2 on the same sample stops the voice and sets its start; its loop mode is
         // written only in the second pass.
         r.prevSample = 2;
         r.triggerMode = 2;
         r.prevVolume = r.volume = 50;
       },
       [](Expected& e) {
         e.Select(1);
         e.Ramp(Level(50), VolumeTable[0]);
       },
       [](Expected& e) {
         e.Reg8(0x00, 0x03);
         e.Settle();
         e.Address(0x0A, 1000);
         e.Settle();
         e.Volume(Level(0), Level(50));
         e.Reg16(0x01, 300);
       },
       [](Expected& e) {
         e.Reg8(0x00, 0x08);
         e.Settle();
       }},
      {"a note of a new sample writes end and loop and stops the voice again",
       [](ChannelRecord& r) {
         // A new sample: after the start at 1,000 plus 16, end and loop are written and control
         // 0x03 again keeps the voice stopped until the second pass.
         r.prevSample = 1;
         r.triggerMode = 2;
         r.sampleOffset = 16;
         r.prevVolume = r.volume = 50;
       },
       [](Expected& e) {
         e.Select(1);
         e.Ramp(Level(50), VolumeTable[0]);
       },
       [](Expected& e) {
         e.Reg8(0x00, 0x03);
         e.Settle();
         e.Address(0x0A, 1000 + 16);
         e.Settle();
         e.Address(0x04, 1000 + 400);
         e.Address(0x02, 1000 + 100);
         e.Reg8(0x00, 0x03);
         e.Volume(Level(0), Level(50));
         e.Reg16(0x01, 300);
       },
       [](Expected& e) {
         e.Reg8(0x00, 0x08);
         e.Settle();
       }},
      {"no trigger and no offset: pan, volume and frequency only",
       [](ChannelRecord& r) {
         r.prevSample = 2;
         // 12 differs from pan 7, so register 0x0C is written; Volume decides between direct write
         // and ramp for 50 to 49.
         r.pendingPan = 12;
         r.prevVolume = 50;
         r.volume = 49;
       },
       [](Expected&) {},
       [](Expected& e) {
         e.Reg8(0x0C, 12);
         e.Volume(Level(50), Level(49));
         e.Reg16(0x01, 300);
       },
       [](Expected&) {}},
  };
  for (const Case& c : cases) {
    machine_.log.clear();
    ChannelRecord& r = player_.channels[1];
    r = {};
    r.pan = r.pendingPan = 7;
    PlaySample(r, 2);
    r.frequency = 300;
    c.setUp(r);

    VoiceFadeStage(machine_, player_);
    VoiceUpdateStage(machine_, player_);

    Expected e;
    c.fade(e);
    Untouched(e);
    e.Select(1);
    c.update(e);
    e.Select(0);
    e.Select(1);
    c.start(e);
    ExpectLog(machine_.log, e.log, c.name);
  }
}

// Full volume 63 at master 45 gives index 44 and at master 64 gives 63; a master above 64 still
// stops at 64.
TEST(VoiceScaling, ScaledVolumeIndexes) {
  EXPECT_EQ(Scaled(63, 45), 44);
  EXPECT_EQ(Scaled(1, 45), 1);
  EXPECT_EQ(Scaled(0, 45), 0);
  EXPECT_EQ(Scaled(63, 64), 63);
  EXPECT_EQ(Scaled(63, 200), 64) << "held at the table's end";
}

}  // namespace
}  // namespace velmora
