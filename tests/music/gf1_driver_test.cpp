/*
 * Checks the GF1 driver by recording every port access it makes on a fake machine and comparing
 * that log, access by access, with one built by the Expected helpers, which write out the card's
 * register protocol relative to kBase. Initialised runs GfInit first and then empties the log, so
 * later tests see only the accesses of the call under test. Replay rebuilds, from the register
 * selects, bank writes and DRAM writes in a log, which card address each uploaded byte went to.
 * One test drives an emulated chip and inspects its state instead, and the last two check the
 * frequency and volume tables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "music/gf1_driver.h"
#include "music/gf1_tables.h"
#include "pc/gf1_chip.h"
#include "support/fake_machine.h"

namespace velmora {
namespace {

using testing::FakeMachine;
using testing::PortAccess;

constexpr uint16_t kBase = 0x240;

// The expected log, written out access by access.
struct Expected {
  std::vector<PortAccess> log;
  // Offsets are relative to kBase, so 0x103 lands on port 343h when kBase is 240h.
  void Out(uint16_t offset, uint8_t v) {
    log.push_back({PortAccess::Out8, static_cast<uint16_t>(kBase + offset), v});
  }
  // An 8-bit register write is two accesses: the register number goes to base+103h, then the byte
  // goes to base+105h.
  void Reg8(uint8_t reg, uint8_t v) {
    Out(0x103, reg);
    Out(0x105, v);
  }
  // A 16-bit register write selects the register the same way but sends the value as one 16-bit
  // access to base+104h.
  void Reg16(uint8_t reg, uint16_t v) {
    Out(0x103, reg);
    log.push_back({PortAccess::Out16, kBase + 0x104, v});
  }
  void Select(uint8_t voice) { Out(0x102, voice); }
  // The wait is 112 reads of port 300h, logged as FFh because no card answers there.
  void Delay() {
    for (int i = 0; i < 16 * 7; ++i) log.push_back({PortAccess::In8, 0x300, 0xFF});
  }
};

// The log is cleared after GfInit so that a test compares only what its own call wrote.
GfState Initialised(FakeMachine& m) {
  GfState s;
  s.basePort = kBase;
  GfInit(m, s);
  m.log.clear();
  return s;
}

TEST(GfDriver, InitResetsAndConfiguresTheCardInItsExactOrder) {
  FakeMachine m;  // no card: every read gives FFh, nothing depends on it
  GfState s;
  s.basePort = kBase;
  GfInit(m, s);

  Expected e;
  e.Out(0x000, 0x0B);
  e.Reg8(0x4C, 0x00);
  e.Delay();
  e.Reg8(0x4C, 0x01);
  e.Delay();
  e.Reg8(0x41, 0x00);
  e.Reg8(0x45, 0x00);
  e.Reg8(0x49, 0x00);
  e.Reg8(0x0E, 0xD1);
  // Voices are visited from 31 down to 0, and each voice gets the same four steps twice with a
  // wait after each pass.
  for (int voice = 31; voice >= 0; --voice) {
    for (int twice = 0; twice < 2; ++twice) {
      e.Select(static_cast<uint8_t>(voice));
      e.Reg16(0x09, 0x0000);
      e.Reg8(0x00, 0x00);
      e.Reg8(0x0D, 0x03);
      e.Delay();
    }
  }
  // A second pass then goes upward through all 32 voices.
  for (uint8_t voice = 0; voice < 32; ++voice) {
    e.Select(voice);
    e.Reg8(0x06, 0x3F);
    e.Reg16(0x09, 0x0002);
  }
  e.Out(0x000, 0x08);
  e.Out(0x00B, 0x00);
  e.Out(0x000, 0x49);
  e.Out(0x00B, 0x41);
  e.Reg8(0x4C, 0x03);

  ASSERT_EQ(m.log.size(), e.log.size());
  for (size_t i = 0; i < e.log.size(); ++i) ASSERT_EQ(m.log[i], e.log[i]) << "access " << i;
  // Each port is kBase plus a fixed offset, for example 240h + 102h = 342h.
  EXPECT_EQ(s.voiceSelectPort, 0x342);
  EXPECT_EQ(s.registerSelectPort, 0x343);
  EXPECT_EQ(s.dataLowPort, 0x344);
  EXPECT_EQ(s.dataHighPort, 0x345);
  EXPECT_EQ(s.dramPort, 0x347);
}

// What an upload did to card memory, read back from the port log: the bank
// from register 44h, the low bits from 43h, a byte at each DRAM write.
struct UploadSeen {
  std::vector<uint32_t> addresses;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> banks;  // each write of register 44h
};

// The replay tracks the last register selected at base+103h. A write to 44h sets the bank and is
// recorded, a 16-bit write while 43h is selected sets the low 16 bits, and each DRAM byte at
// base+107h is recorded at bank << 16 | low.
UploadSeen Replay(const std::vector<PortAccess>& log) {
  UploadSeen seen;
  uint16_t reg = 0, low = 0;
  uint8_t bank = 0;
  for (const PortAccess& a : log) {
    if (a.kind == PortAccess::Out8 && a.port == kBase + 0x103) reg = static_cast<uint8_t>(a.value);
    if (a.kind == PortAccess::Out8 && a.port == kBase + 0x105 && reg == 0x44) {
      bank = static_cast<uint8_t>(a.value);
      seen.banks.push_back(bank);
    }
    if (a.kind == PortAccess::Out16 && a.port == kBase + 0x104 && reg == 0x43) low = a.value;
    if (a.kind == PortAccess::Out8 && a.port == kBase + 0x107) {
      seen.addresses.push_back(uint32_t{bank} << 16 | low);
      seen.bytes.push_back(static_cast<uint8_t>(a.value));
    }
  }
  return seen;
}

TEST(GfDriver, UploadWritesEachByteAtItsAddressAndSwitchesBankAtEach64K) {
  struct Case {
    uint32_t address, count;
    std::vector<uint8_t> banks;
  };
  const Case cases[] = {
      {2000, 65534, {0, 1}},             // bytes 2,000..67,533: one switch
      {0x0FFF0, 16, {0}},                // ends exactly at the boundary: no switch
      {0x0FFF0, 17, {0, 1}},             // one byte beyond it
      {0x1FFFE, 0x20004, {1, 2, 3, 4}},  // several boundaries
      {0x30000, 0, {3}},                 // nothing to copy: only the set-up
  };
  // Take the fourth case as an example: bytes 1FFFEh to 40001h cross the 20000h, 30000h and 40000h
  // boundaries, so the banks written are 1, 2, 3 and 4. A count of 0 still writes the first bank.
  for (const Case& c : cases) {
    FakeMachine m;
    const GfState s = Initialised(m);
    std::vector<uint8_t> source(c.count);
    // The pattern varies with i / 251 as well as i, so a byte written at the wrong address shows
    // up as a mismatch.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 251);
    GfUpload(m, s, c.address, source.data(), c.count);
    const UploadSeen seen = Replay(m.log);
    EXPECT_EQ(seen.banks, c.banks) << c.address << "+" << c.count;
    ASSERT_EQ(seen.addresses.size(), c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(seen.addresses[i], c.address + i) << i;
      ASSERT_EQ(seen.bytes[i], source[i]) << i;
    }
  }
}

TEST(GfDriver, UploadSelectsRegister43OncePerBank) {
  FakeMachine m;
  const GfState s = Initialised(m);
  const std::vector<uint8_t> source = {1, 2, 3};
  // Starting at 5FFFFh, the first byte is the last one in bank 5 and the next two fall in bank 6.
  GfUpload(m, s, 0x5FFFF, source.data(), 3);
  Expected e;
  e.Reg8(0x44, 0x05);
  e.Out(0x103, 0x43);
  e.log.push_back({PortAccess::Out16, kBase + 0x104, 0xFFFF});
  e.Out(0x107, 1);
  e.Reg8(0x44, 0x06);
  e.Out(0x103, 0x43);
  e.log.push_back({PortAccess::Out16, kBase + 0x104, 0x0000});
  e.Out(0x107, 2);
  // Within a bank, register 43h stays selected, so only the new low address is written before each
  // byte.
  e.log.push_back({PortAccess::Out16, kBase + 0x104, 0x0001});
  e.Out(0x107, 3);
  EXPECT_EQ(m.log, e.log);
}

TEST(GfDriver, RampVolumeStopsSetsBoundsThenStartsInItsDirection) {
  struct Case {
    uint16_t from, to;
    uint8_t lower, higher, direction;
  };
  // The bounds are the high bytes of the smaller and the larger value. Direction 40h appears when
  // from is not below to, so the equal case ramps downward.
  for (Case c : {Case{0x0E00, 0xFFF0, 0x0E, 0xFF, 0x00}, Case{0xFFF0, 0x0E00, 0x0E, 0xFF, 0x40},
                 Case{0xF080, 0xF100, 0xF0, 0xF1, 0x00},
                 Case{0xF000, 0xF000, 0xF0, 0xF0, 0x40}}) {  // equal: downward, equal bounds
    FakeMachine m;
    const GfState s = Initialised(m);
    GfRampVolume(m, s, c.from, c.to);
    Expected e;
    e.Reg8(0x0D, 0x03);
    e.Reg8(0x07, c.lower);
    e.Reg8(0x08, c.higher);
    e.Reg8(0x0D, c.direction);
    EXPECT_EQ(m.log, e.log) << std::hex << c.from << " " << c.to;
  }
}

TEST(GfDriver, SilenceAndShutdownWriteWhetherOrNotACardAnswers) {
  // Without a card every read gives FFh, and with a card reads give the chip's answers. Both logs
  // must match the same expectation, so nothing the driver writes may depend on what it reads.
  for (bool card : {false, true}) {
    pc::Gf1Chip chip(kBase);
    FakeMachine m(card ? &chip : nullptr);
    const GfState s = Initialised(m);
    GfSilence(m, s);
    GfShutdown(m, s);
    Expected e;
    // Only voices 0 to 29 are written here, not all 32.
    for (uint8_t voice = 0; voice < 30; ++voice) {
      e.Select(voice);
      e.Reg16(0x09, 0x4E20);
    }
    e.Reg8(0x4C, 0x00);
    e.Out(0x000, 0x0B);
    e.Out(0x008, 0x04);
    e.Out(0x009, 0x80);
    EXPECT_EQ(m.log, e.log) << card;
  }
}

TEST(GfDriver, WaitsAreReadsWhoseValuesAreIgnored) {
  FakeMachine m;
  const GfState s = Initialised(m);
  GfSettle(m, s);
  GfSettle(m, s, GfSettlePort::MixControl);
  ASSERT_EQ(m.log.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    // The first six wait reads are from port 0 and the next six are from kBase.
    EXPECT_EQ(m.log[i], (PortAccess{PortAccess::In8, i < 6 ? uint16_t{0} : kBase, 0xFF}));
  }
}

TEST(GfDriver, SetAddressSplitsTwentyBitsOverTheRegisterPair) {
  FakeMachine m;
  const GfState s = Initialised(m);
  GfSetAddress(m, s, kGfEnd, 0xABCDE);
  Expected e;
  // 0xABCDE >> 7 = 0x1579.
  e.Reg16(0x04, 0x1579);  // address bits 19..7
  // 0xABCDE & 0x7F = 0x5E, and shifted left by 9 this gives 0xBC00.
  e.Reg16(0x05, 0xBC00);  // bits 6..0 in 15..9, no fraction
  EXPECT_EQ(m.log, e.log);
  // (0x1579 << 7 | 0xBC00 >> 9) is 0xABCDE, which the return type cuts to 0xBCDE.
  EXPECT_EQ(GfAddressFromRegisters(0x1579, 0xBC00), 0xBCDE);  // the low 16 bits come back
}

// The driver against the emulated card: the card ends up as the program
// expects, the samples land in its memory, a voice plays from where it is set.
TEST(GfDriver, DrivesTheEmulatedCard) {
  pc::Gf1Chip chip(kBase);
  FakeMachine m(&chip);
  GfState s;
  s.basePort = kBase;
  GfInit(m, s);
  EXPECT_EQ(chip.RateHz(), 34300u);
  EXPECT_TRUE(pc::Gf1OutputOn(chip.State().global));
  for (const pc::Gf1Voice& v : chip.State().voices) {
    EXPECT_EQ(v.level, 0);
    EXPECT_EQ(v.rampRate, 0x3F);
  }

  std::vector<uint8_t> sample(70000);
  for (size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<uint8_t>(i ^ (i >> 8));
  // The 70,000 bytes run from 1F000h to 30170h, so the upload crosses the bank boundaries at
  // 20000h and 30000h.
  GfUpload(m, s, 0x1F000, sample.data(), static_cast<uint32_t>(sample.size()));
  for (size_t i = 0; i < sample.size(); ++i) {
    ASSERT_EQ(chip.State().memory[0x1F000 + i], sample[i]) << i;
  }

  GfSelectVoice(m, s, 4);
  GfWrite16(m, s, kGfFrequency, FreqTable[428]);  // 249: about 0.243 bytes per frame
  GfSetAddress(m, s, kGfLoopStart, 0x1F000);
  GfSetAddress(m, s, kGfEnd, 0x1F000 + 60000);
  GfSetAddress(m, s, kGfCurrent, 0x1F000);
  GfWrite8(m, s, kGfVoiceControl, 0x00);
  const uint64_t frames = 34300;
  chip.AdvanceTo(frames * pc::kPitHz * 18 / pc::kGf1VoiceClockHz);
  const uint16_t position =
      GfAddressFromRegisters(GfRead16(m, s, kGfReadCurrentHigh), GfRead16(m, s, kGfReadCurrentLow));
  // 34,300 frames × 249 / 1024 gives 8,340 bytes past the start. Because GfAddressFromRegisters
  // yields 16 bits, the expected address is cut to uint16_t as well.
  EXPECT_EQ(position, static_cast<uint16_t>(0x1F000 + frames * 249 / 1024));

  GfShutdown(m, s);
  EXPECT_FALSE(pc::Gf1OutputOn(chip.State().global));
  // Bit 0 of voice 4's control register is set after shutdown, while the test had set that
  // register to 0.
  EXPECT_EQ(chip.State().voices[4].control & 0x01, 0x01);
}

TEST(GfTables, FreqTableFollowsItsRule) {
  static_assert(FreqTable.size() == 3629);
  static_assert(FreqTable[0] == 0);
  // 106,846 − 65,536 = 41,310.
  static_assert(FreqTable[1] == 41310);  // 106,846 kept in 16 bits
  static_assert(FreqTable[113] == 945 && FreqTable[428] == 249 && FreqTable[856] == 124);
  static_assert(FreqTable[3628] == 29);
  // Entry 0 is 0 and entry 1 wrapped, so checks begin at 3; starting at 2 would compare entry 2
  // against the wrapped value.
  for (uint32_t p = 3; p < FreqTable.size(); ++p) {  // past the wrapped entry 1
    ASSERT_LE(FreqTable[p], FreqTable[p - 1]) << p;  // longer period, lower pitch
  }
}

TEST(GfTables, VolumeTableRisesFromSilenceToFullLevel) {
  EXPECT_EQ(VolumeTable.size(), 65u);
  EXPECT_EQ(VolumeTable[0], 0x0E00);
  EXPECT_EQ(VolumeTable[1], 0xB000);
  EXPECT_EQ(VolumeTable[32], 0xEF00);
  EXPECT_EQ(VolumeTable[33], 0xF080);
  EXPECT_EQ(VolumeTable[64], 0xFFF0);
  // The values must rise strictly, so no two entries may be equal.
  for (size_t i = 1; i < VolumeTable.size(); ++i) EXPECT_LT(VolumeTable[i - 1], VolumeTable[i]);
}

}  // namespace
}  // namespace velmora
