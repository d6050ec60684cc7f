#include "tools/song_composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "tools/noise.h"

namespace velmora::tools {

namespace {

// Channels of the arrangement.
enum Channel : int {
  kKickChannel, kSnareChannel, kHatChannel, kBassChannel, kPadChannel1, kPadChannel2, kPadChannel3,
  kLeadChannel, kArpChannel, kCounterChannel, kEchoChannel, kPercChannel, kFxChannel,
};
static_assert(kFxChannel + 1 == kSyncChannel);

constexpr uint8_t kSetVolume = 0xC;
constexpr uint8_t kVibrato = 0x4;
constexpr uint8_t kPan = 0x8;
constexpr uint8_t kSync = 0x7;
constexpr uint8_t kExtended = 0xE;
constexpr uint8_t kRetrigger3 = 0x93;  // E93: strike again every three ticks

struct Chord {
  int root;  // MIDI note in octave 3
  int third;
  int fifth;
};

constexpr Chord kAm{57, 3, 7}, kF{53, 4, 7}, kC{48, 4, 7}, kG{55, 4, 7}, kEm{52, 3, 7}, kDm{50, 3, 7}, kE{52, 4, 7};

enum class Drums { None, Hats, Light, Half, Full, Driving };
enum class BassLine { None, Whole, Eighths, Offbeat, Pulse };

struct Style {
  std::array<Chord, 4> bars;
  Drums drums = Drums::None;
  BassLine bass = BassLine::None;
  uint8_t pad = 0;
  uint8_t padVolume = 0x20;
  uint8_t lead = 0;
  std::array<int, 4> rhythm{0, 1, 0, 3};
  uint32_t seed = 1;
  uint8_t arp = 0;
  int arpStep = 4;
  uint8_t arpVolume = 0x18;
  uint8_t counter = 0;  // slow arpeggio of a second instrument
  bool echo = false;
  bool crash = false;
  bool fill = false;
  uint8_t swell = 0;  // instrument that swells into the next pattern
};

// A note's rhythm within one bar of 16 rows: start row and length.
struct Beat {
  int row, length;
};
const std::vector<std::vector<Beat>> kRhythms{
    {{0, 6}, {6, 2}, {8, 8}},
    {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},
    {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 3}, {11, 3}, {14, 2}},
    {{0, 8}, {8, 4}, {12, 2}, {14, 2}},
};

void Put(Pattern& p, int row, int channel, uint8_t sample, int note, int rootNote, uint8_t effect = 0, uint8_t param = 0) {
  Cell& c = p.At(row, channel);
  c.sample = sample;
  c.period = note > 0 ? NotePeriod(note, rootNote) : 0;
  c.effect = effect;
  c.param = param;
}

void Hit(Pattern& p, int row, int channel, uint8_t sample, uint8_t volume = 0) {
  Put(p, row, channel, sample, 60, 60, volume > 0 ? kSetVolume : 0, volume);
}

std::vector<int> ChordTones(const Chord& c) { return {c.root % 12, (c.root + c.third) % 12, (c.root + c.fifth) % 12}; }

// The A minor scale, raised to harmonic minor over a major chord on E.
std::vector<int> ScaleFor(const Chord& c) {
  if (c.root % 12 == 4 && c.third == 4) return {9, 11, 0, 2, 4, 5, 8};
  return {9, 11, 0, 2, 4, 5, 7};
}

int NearestWithPitchClass(int near, const std::vector<int>& classes, int low, int high) {
  int best = low;
  int bestDistance = 1000;
  for (int n = low; n <= high; ++n) {
    if (std::find(classes.begin(), classes.end(), n % 12) == classes.end()) continue;
    if (std::abs(n - near) < bestDistance) {
      best = n;
      bestDistance = std::abs(n - near);
    }
  }
  return best;
}

int ScaleStep(int from, int steps, const std::vector<int>& scale) {
  int note = from;
  const int direction = steps > 0 ? 1 : -1;
  for (int moved = 0; moved != steps;) {
    note += direction;
    if (std::find(scale.begin(), scale.end(), note % 12) != scale.end()) moved += direction;
  }
  return note;
}

void AddDrums(Pattern& p, const Style& s) {
  for (int bar = 0; bar < 4; ++bar) {
    const int r = bar * 16;
    switch (s.drums) {
      case Drums::None: break;
      case Drums::Hats:
        for (int k = 0; k < 16; k += 4) Hit(p, r + k + 2, kHatChannel, kClosedHat, 0x18);
        break;
      case Drums::Light:
        Hit(p, r, kKickChannel, kKick);
        Hit(p, r + 10, kKickChannel, kKick, 0x30);
        Hit(p, r + 12, kSnareChannel, kRim);
        for (int k = 0; k < 16; k += 2) Hit(p, r + k, kHatChannel, kClosedHat, k % 4 == 2 ? 0x24 : 0x14);
        Hit(p, r + 6, kPercChannel, kShaker);
        Hit(p, r + 14, kPercChannel, kShaker);
        break;
      case Drums::Half:
        Hit(p, r, kKickChannel, kKick);
        Hit(p, r + 10, kKickChannel, kKick, 0x34);
        Hit(p, r + 8, kSnareChannel, kSnare);
        for (int k = 0; k < 16; k += 2) Hit(p, r + k, kHatChannel, kClosedHat, 0x1C);
        break;
      case Drums::Full:
        for (int k = 0; k < 16; k += 4) Hit(p, r + k, kKickChannel, kKick);
        Hit(p, r + 4, kSnareChannel, kSnare);
        Hit(p, r + 12, kSnareChannel, kSnare);
        for (int k = 1; k < 16; k += 2) Hit(p, r + k, kHatChannel, kClosedHat, 0x14);
        for (int k = 2; k < 16; k += 4) Hit(p, r + k, kPercChannel, kOpenHat, 0x20);
        break;
      case Drums::Driving:
        for (int k = 0; k < 16; k += 4) Hit(p, r + k, kKickChannel, kKick);
        if (bar == 3) Hit(p, r + 14, kKickChannel, kKick, 0x30);
        Hit(p, r + 4, kSnareChannel, kClap);
        Hit(p, r + 12, kSnareChannel, kClap);
        for (int k = 0; k < 16; ++k) Hit(p, r + k, kHatChannel, kClosedHat, k % 2 == 0 ? 0x22 : 0x12);
        for (int k = 2; k < 16; k += 4) Hit(p, r + k, kPercChannel, k == 10 ? kCowbell : kRide, 0x1C);
        break;
    }
  }
  if (s.crash) Hit(p, 0, kFxChannel, kCrash);
  if (s.fill) {
    for (int row : {48, 50, 52, 54}) Hit(p, row, kPercChannel, kShaker, 0x20);
    Hit(p, 56, kPercChannel, kHighTom);
    Hit(p, 58, kPercChannel, kHighTom, 0x30);
    Hit(p, 60, kPercChannel, kLowTom);
    Hit(p, 62, kPercChannel, kLowTom, 0x38);
    Put(p, 60, kSnareChannel, kSnare, 60, 60, kExtended, kRetrigger3);
  }
  if (s.swell != 0) Hit(p, 47, kFxChannel, s.swell);
}

void AddBass(Pattern& p, const Style& s) {
  const int root = 36;  // the bass samples play C2 at period 214
  for (int bar = 0; bar < 4; ++bar) {
    const int r = bar * 16;
    int note = s.bars[static_cast<size_t>(bar)].root % 12 + 24;  // C1..B1
    if (note < 33) note += 12;                                    // keep it at A1..G#2
    const int fifth = note + 7;
    switch (s.bass) {
      case BassLine::None: break;
      case BassLine::Whole: Put(p, r, kBassChannel, kSubBass, note, root); break;
      case BassLine::Eighths:
        for (int k = 0; k < 16; k += 2) Put(p, r + k, kBassChannel, kBass, (k == 6 || k == 14) ? note + 12 : note, root);
        break;
      case BassLine::Offbeat:
        Put(p, r, kBassChannel, kSubBass, note, root);
        for (int k = 2; k < 16; k += 4) Put(p, r + k, kBassChannel, kBass, k == 10 ? fifth : note, root);
        break;
      case BassLine::Pulse:
        for (int k = 0; k < 16; ++k) {
          if (k % 4 == 0) continue;  // room for the kick
          Put(p, r + k, kBassChannel, kBass, k == 11 ? fifth : note, root, kSetVolume, k % 2 == 0 ? 0x3C : 0x28);
        }
        break;
    }
  }
}

void AddPad(Pattern& p, const Style& s) {
  if (s.pad == 0) return;
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = s.bars[static_cast<size_t>(bar)];
    // Close voicing around E4: the three chord tones nearest the middle of the keyboard.
    const std::array<int, 3> voices{NearestWithPitchClass(60, {c.root % 12}, 55, 66),
                                    NearestWithPitchClass(64, {(c.root + c.third) % 12}, 58, 70),
                                    NearestWithPitchClass(67, {(c.root + c.fifth) % 12}, 61, 73)};
    for (int v = 0; v < 3; ++v) {
      Put(p, bar * 16, kPadChannel1 + v, s.pad, voices[static_cast<size_t>(v)], 60, kSetVolume, s.padVolume);
    }
  }
}

void AddArpeggio(Pattern& p, const Style& s, int channel, uint8_t sample, int step, uint8_t volume, int baseNote) {
  static constexpr std::array<int, 6> kOrder{0, 1, 2, 3, 2, 1};
  int k = 0;
  for (int row = 0; row < kPatternRows; row += step, ++k) {
    const Chord& c = s.bars[static_cast<size_t>(row / 16)];
    const std::array<int, 4> tones{c.root % 12, (c.root + c.third) % 12, (c.root + c.fifth) % 12, c.root % 12 + 12};
    const int pick = tones[static_cast<size_t>(kOrder[static_cast<size_t>(k) % kOrder.size()])];
    int note = baseNote + (pick - baseNote % 12 + 24) % 24;
    if (pick >= 12 && note < baseNote + 12) note += 12;
    Put(p, row, channel, sample, note, 60, kSetVolume, volume);
  }
}

void AddLead(Pattern& p, const Style& s) {
  if (s.lead == 0) return;
  Xorshift32 random(s.seed);
  int previous = 72;
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = s.bars[static_cast<size_t>(bar)];
    const std::vector<int> tones = ChordTones(c);
    const std::vector<int> scale = ScaleFor(c);
    const auto& rhythm = kRhythms[static_cast<size_t>(s.rhythm[static_cast<size_t>(bar)])];
    for (size_t i = 0; i < rhythm.size(); ++i) {
      const Beat& b = rhythm[i];
      int note;
      const bool lastOfPhrase = bar == 3 && i + 1 == rhythm.size();
      if (lastOfPhrase) {
        note = NearestWithPitchClass(previous, {c.root % 12}, 64, 81);
      } else if (b.row == 0 || b.row == 8) {
        const int leap = static_cast<int>(random.Next() % 9u) - 4;
        note = NearestWithPitchClass(previous + leap, tones, 64, 81);
      } else {
        const int steps = static_cast<int>(random.Next() % 2u) + 1;
        note = ScaleStep(previous, random.Next() % 2u == 0 ? steps : -steps, scale);
        if (note < 64 || note > 81) note = ScaleStep(previous, note < 64 ? steps : -steps, scale);
      }
      previous = note;
      const int row = bar * 16 + b.row;
      Put(p, row, kLeadChannel, s.lead, note, 60);
      // Long notes sing with a little vibrato after their start.
      for (int held = 2; held < b.length; ++held) p.At(row + held, kLeadChannel).effect = kVibrato, p.At(row + held, kLeadChannel).param = 0x43;
      if (s.echo && row + 3 < kPatternRows) Put(p, row + 3, kEchoChannel, s.lead, note, 60, kSetVolume, 0x12);
    }
  }
}

Pattern BuildPattern(const Style& s) {
  Pattern p;
  AddDrums(p, s);
  AddBass(p, s);
  AddPad(p, s);
  AddLead(p, s);
  if (s.arp != 0) AddArpeggio(p, s, kArpChannel, s.arp, s.arpStep, s.arpVolume, 60);
  if (s.counter != 0) AddArpeggio(p, s, kCounterChannel, s.counter, 8, 0x1C, 72);
  return p;
}

std::vector<Style> Sections() {
  const std::array<Chord, 4> relief{kAm, kF, kC, kG};
  const std::array<Chord, 4> whirl{kF, kG, kAm, kAm};
  const std::array<Chord, 4> water{kAm, kEm, kF, kG};
  const std::array<Chord, 4> pulse{kDm, kAm, kE, kAm};
  const std::array<Chord, 4> swirl{kF, kG, kEm, kAm};
  const std::array<Chord, 4> tunnel{kAm, kG, kF, kE};
  const std::array<Chord, 4> credits{kC, kG, kAm, kF};
  std::vector<Style> s(kPatternCount);
  // 0..4: the relief; the music grows with the rising shapes.
  s[0] = {.bars = relief, .bass = BassLine::Whole, .pad = kWarmPad, .padVolume = 0x24};
  s[1] = {.bars = relief, .drums = Drums::Hats, .bass = BassLine::Whole, .pad = kWarmPad, .padVolume = 0x24, .arp = kPluck, .arpStep = 4};
  s[2] = {.bars = relief, .drums = Drums::Light, .bass = BassLine::Eighths, .pad = kWarmPad, .arp = kPluck, .arpStep = 2};
  s[3] = {.bars = relief, .drums = Drums::Half, .bass = BassLine::Eighths, .pad = kStrings, .arp = kPluck, .arpStep = 2, .fill = true, .swell = kRiser};
  s[4] = {.bars = relief, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kStrings, .lead = kSquareLead, .rhythm = {1, 0, 1, 3}, .seed = 4, .arp = kPluck, .arpStep = 2, .echo = true, .crash = true, .fill = true};
  // 5..6: the whirl, a breakdown.
  s[5] = {.bars = whirl, .bass = BassLine::Whole, .pad = kGlassPad, .padVolume = 0x28, .counter = kBell, .crash = true};
  s[6] = {.bars = whirl, .bass = BassLine::Whole, .pad = kGlassPad, .padVolume = 0x28, .lead = kMarimba, .rhythm = {0, 3, 0, 3}, .seed = 6, .counter = kBell, .swell = kReverseCymbal};
  // 7..11: the water; stones drop on the half notes.
  s[7] = {.bars = water, .drums = Drums::Half, .bass = BassLine::Offbeat, .pad = kWarmPad, .arp = kMarimba, .arpStep = 4, .crash = true};
  s[8] = {.bars = water, .drums = Drums::Light, .bass = BassLine::Offbeat, .pad = kWarmPad, .arp = kPluck, .arpStep = 2};
  s[9] = {.bars = {kDm, kG, kC, kAm}, .drums = Drums::Light, .bass = BassLine::Offbeat, .pad = kWarmPad, .lead = kBell, .rhythm = {0, 3, 0, 3}, .seed = 9, .arp = kPluck, .arpStep = 2, .echo = true};
  s[10] = {.bars = water, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kStrings, .lead = kSawLead, .rhythm = {1, 2, 1, 3}, .seed = 10, .arp = kPluck, .arpStep = 2, .echo = true, .fill = true};
  s[11] = {.bars = pulse, .drums = Drums::Half, .bass = BassLine::Whole, .pad = kChoir, .padVolume = 0x28, .counter = kBell, .swell = kRiser};
  // 12..14: the pulsing object.
  s[12] = {.bars = pulse, .drums = Drums::Driving, .bass = BassLine::Pulse, .pad = kStrings, .lead = kBrass, .rhythm = {1, 1, 1, 3}, .seed = 12, .crash = true};
  s[13] = {.bars = pulse, .drums = Drums::Driving, .bass = BassLine::Pulse, .pad = kStrings, .lead = kSawLead, .rhythm = {2, 1, 2, 3}, .seed = 13, .arp = kArpSynth, .arpStep = 2, .echo = true};
  s[14] = {.bars = pulse, .drums = Drums::Driving, .bass = BassLine::Pulse, .pad = kChoir, .lead = kSawLead, .rhythm = {1, 2, 1, 0}, .seed = 14, .arp = kArpSynth, .arpStep = 2, .echo = true, .fill = true};
  // 15..20: swirl, tunnel, swirl.
  s[15] = {.bars = swirl, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kStrings, .arp = kArpSynth, .arpStep = 2, .crash = true};
  s[16] = {.bars = swirl, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kStrings, .lead = kSquareLead, .rhythm = {0, 1, 0, 3}, .seed = 16, .arp = kArpSynth, .arpStep = 2, .echo = true, .fill = true};
  s[17] = {.bars = tunnel, .drums = Drums::Driving, .bass = BassLine::Pulse, .pad = kOrgan, .padVolume = 0x1C, .arp = kArpSynth, .arpStep = 2, .crash = true};
  s[18] = {.bars = tunnel, .drums = Drums::Driving, .bass = BassLine::Pulse, .pad = kOrgan, .padVolume = 0x1C, .lead = kSawLead, .rhythm = {2, 2, 1, 3}, .seed = 18, .echo = true, .swell = kRiser};
  s[19] = {.bars = swirl, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kChoir, .lead = kSawLead, .rhythm = {1, 0, 1, 3}, .seed = 19, .arp = kPluck, .arpStep = 2, .echo = true, .crash = true};
  s[20] = {.bars = {kF, kG, kC, kAm}, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kChoir, .lead = kSquareLead, .rhythm = {1, 2, 1, 3}, .seed = 20, .arp = kPluck, .arpStep = 2, .echo = true, .fill = true, .swell = kReverseCymbal};
  // 21..24: the two still pictures.
  s[21] = {.bars = credits, .drums = Drums::Light, .bass = BassLine::Whole, .pad = kWarmPad, .lead = kBell, .rhythm = {0, 3, 0, 3}, .seed = 21, .arp = kMarimba, .arpStep = 4, .crash = true};
  s[22] = {.bars = credits, .drums = Drums::Light, .bass = BassLine::Offbeat, .pad = kWarmPad, .lead = kBell, .rhythm = {3, 0, 3, 0}, .seed = 22, .arp = kMarimba, .arpStep = 4, .echo = true};
  s[23] = {.bars = whirl, .drums = Drums::Hats, .bass = BassLine::Whole, .pad = kChoir, .padVolume = 0x24, .lead = kBell, .rhythm = {0, 3, 0, 3}, .seed = 23, .arp = kPluck, .arpStep = 4, .crash = true};
  s[24] = {.bars = {kF, kG, kC, kC}, .drums = Drums::Hats, .bass = BassLine::Whole, .pad = kChoir, .padVolume = 0x24, .lead = kBell, .rhythm = {3, 3, 0, 3}, .seed = 24, .counter = kGlassPad};
  // 25..27: the end of the show, and the song's way back to its start.
  s[25] = {.bars = relief, .drums = Drums::Full, .bass = BassLine::Eighths, .pad = kStrings, .lead = kSquareLead, .rhythm = {1, 0, 1, 3}, .seed = 4, .arp = kPluck, .arpStep = 2, .echo = true, .crash = true};
  s[26] = {.bars = {kAm, kF, kG, kAm}, .drums = Drums::Light, .bass = BassLine::Offbeat, .pad = kWarmPad, .lead = kMarimba, .rhythm = {0, 3, 0, 3}, .seed = 26, .arp = kPluck, .arpStep = 2};
  s[27] = {.bars = {kAm, kF, kG, kAm}, .bass = BassLine::Whole, .pad = kWarmPad, .counter = kBell, .crash = true};
  return s;
}

constexpr std::array<uint8_t, kSongLength> kOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13,
                                                   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 26};

// Stereo placement, set once at the start of the song.
constexpr std::array<uint8_t, 14> kPans{7, 8, 10, 7, 3, 12, 7, 6, 11, 4, 13, 5, 9, 8};

void SetPans(Pattern& first) {
  for (int channel = 0; channel < kModuleChannels; ++channel) {
    for (int row = 0; row < kPatternRows; ++row) {
      Cell& c = first.At(row, channel);
      if (c.effect != 0 || c.param != 0) continue;
      c.effect = kPan;
      c.param = kPans[static_cast<size_t>(channel)];
      break;
    }
  }
}

// What sounds with a sync cell: a drop of water, or a blow when the pulsing object appears.
void PutSyncCell(Pattern& p, const SyncCue& cue, uint32_t index) {
  Cell& c = p.At(cue.row, kSyncChannel);
  c = Cell{};
  if (cue.scene == 3) {
    static constexpr std::array<int, 5> kPentatonic{0, 3, 5, 7, 10};
    const int note = 57 + kPentatonic[(index * 7u) % 5u] + static_cast<int>((index * 3u) % 2u) * 12;
    c.sample = kDrip;
    c.period = NotePeriod(note, 60);
  } else if (cue.happening.find("object appears") != std::string::npos) {
    c.sample = kImpact;
    c.period = NotePeriod(36, 36);
  }
  c.effect = kSync;
}

}  // namespace

uint16_t NotePeriod(int note, int rootNote) {
  const double period = 214.0 * std::pow(2.0, (rootNote - note) / 12.0);
  return static_cast<uint16_t>(std::clamp(std::lround(period), 28L, 3424L));
}

std::vector<SyncCue> DefaultSyncSchedule() {
  std::vector<SyncCue> cues{
      {1, 0, 1, "the second height map begins to rise"},
      {1, 8, 1, "the rise stops short of its top"},
      {2, 0, 1, "the second map sinks while the third rises"},
      {2, 4, 1, "the exchange stops"},
      {3, 0, 1, "the third map sinks while the second rises again"},
      {3, 2, 1, "the exchange stops"},
      {4, 0, 1, "the closing picture appears"},
      {4, 48, 1, "the closing picture fades out"},
      {7, 0, 2, "the whirl ends"},
  };
  // 49 stones, one every half note, from the second beat of position 7.
  int drop = 0;
  for (int order = 7; drop < 49; ++order) {
    for (int row = order == 7 ? 16 : 0; row < kPatternRows && drop < 49; row += 8, ++drop) {
      cues.push_back({static_cast<uint8_t>(order), static_cast<uint8_t>(row), 3,
                      drop == 48 ? "stone 49 drops; the water scene ends" : "stone " + std::to_string(drop + 1) + " drops"});
    }
  }
  cues.push_back({14, 0, 4, "the still picture gives way: the object appears"});
  cues.push_back({17, 0, 4, "the pulsing object's scene ends"});
  cues.push_back({19, 0, 5, "the first swirl gives way to the tunnel"});
  cues.push_back({21, 0, 5, "the tunnel gives way to the second swirl"});
  cues.push_back({23, 0, 5, "the credits picture appears"});
  cues.push_back({25, 0, 5, "the farewell picture appears"});
  cues.push_back({27, 0, 5, "the show ends"});
  return cues;
}

Song ComposeDefaultSong(std::vector<SynthSample> samples) {
  Song song;
  song.title = "velmora";
  song.samples = std::move(samples);
  const std::vector<Style> sections = Sections();
  for (const Style& s : sections) song.patterns.push_back(BuildPattern(s));
  SetPans(song.patterns[0]);
  song.order.assign(kOrder.begin(), kOrder.end());
  // Sync cells go into the pattern each cue's position plays. A pattern that
  // two positions share must carry the same cues at both.
  const std::vector<SyncCue> cues = DefaultSyncSchedule();
  for (uint32_t i = 0; i < cues.size(); ++i) PutSyncCell(song.patterns[kOrder[cues[i].order]], cues[i], i);
  return song;
}

}  // namespace velmora::tools
