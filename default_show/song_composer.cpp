#include "default_show/song_composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "default_show/noise.h"

namespace velmora::tools {

namespace {

// Channels of the arrangement.
enum Channel : int {
  kKickChannel,
  kSnareChannel,
  kHatChannel,
  kBassChannel,
  kPadChannel1,
  kPadChannel2,
  kPadChannel3,
  kLeadChannel,
  kArpChannel,
  kCounterChannel,
  kEchoChannel,
  kPercChannel,
  kFxChannel,
};
static_assert(kFxChannel + 1 == kSyncChannel);

constexpr uint8_t kSlideUp = 0x1;
constexpr uint8_t kSlideDown = 0x2;
constexpr uint8_t kTonePortamento = 0x3;
constexpr uint8_t kVibrato = 0x4;
constexpr uint8_t kVibratoFade = 0x6;
constexpr uint8_t kSync = 0x7;
constexpr uint8_t kPan = 0x8;
constexpr uint8_t kSampleOffset = 0x9;
constexpr uint8_t kVolumeSlide = 0xA;
constexpr uint8_t kSetVolume = 0xC;
constexpr uint8_t kExtended = 0xE;
constexpr uint8_t Retrigger(int ticks) { return static_cast<uint8_t>(0x90 + ticks); }  // E9y
constexpr uint8_t NoteDelay(int ticks) { return static_cast<uint8_t>(0xD0 + ticks); }  // EDy
constexpr int kTicksPerRow = 6;

// The arrangement is written at full volumes; every volume it sets is scaled
// by this once, so that fourteen voices add up without clipping the card's output.
constexpr double kMixGain = 0.45;
uint8_t Vol(int full) {
  return static_cast<uint8_t>(std::clamp(std::lround(full * kMixGain), 1L, 63L));
}

struct Chord {
  int root;  // MIDI note in octave 3
  int third;
  int fifth;
};

constexpr Chord kAm{57, 3, 7}, kF{53, 4, 7}, kC{48, 4, 7}, kG{55, 4, 7}, kEm{52, 3, 7},
    kDm{50, 3, 7}, kE{52, 4, 7};

// Bytes of each instrument, by slot number (1..31).
using SampleBytes = std::array<size_t, 32>;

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
  uint8_t swell = 0;        // instrument that swells into the next pattern
  bool padSwell = false;    // the first chord fades in
  bool padGlide = false;    // chords after the first slide into place
  bool leadGlide = false;   // steps of a tone or less are slurred (looped leads only)
  bool atmosphere = false;  // a breath of the atmosphere sample under the section
  bool bassDrop = false;    // the bass falls away at the section's end
  uint8_t counterLine = 0;  // instrument of a slow second melody under the lead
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

void Put(Pattern& p, int row, int channel, uint8_t sample, int note, int rootNote,
         uint8_t effect = 0, uint8_t param = 0) {
  Cell& c = p.At(row, channel);
  c.sample = sample;
  c.period = note > 0 ? NotePeriod(note, rootNote) : 0;
  c.effect = effect;
  c.param = effect == kSetVolume ? Vol(param) : param;
}

// An effect on a row of a channel whose effect column is still free.
void Effect(Pattern& p, int row, int channel, uint8_t effect, uint8_t param) {
  if (row >= kPatternRows) return;
  Cell& c = p.At(row, channel);
  if (c.effect != 0 || c.param != 0) return;
  c.effect = effect;
  c.param = param;
}

void Hit(Pattern& p, int row, int channel, uint8_t sample, uint8_t volume = 0) {
  Put(p, row, channel, sample, 60, 60, volume > 0 ? kSetVolume : 0, volume);
}

std::vector<int> ChordTones(const Chord& c) {
  return {c.root % 12, (c.root + c.third) % 12, (c.root + c.fifth) % 12};
}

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

// A quieter strike of a drum: the same sample entered past its attack.
void Ghost(Pattern& p, int row, int channel, uint8_t sample, uint8_t pages) {
  Put(p, row, channel, sample, 60, 60, kSampleOffset, pages);
}

void AddDrums(Pattern& p, const Style& s, const SampleBytes& sizes) {
  for (int bar = 0; bar < 4; ++bar) {
    const int r = bar * 16;
    const bool lastBar = bar == 3;
    switch (s.drums) {
      case Drums::None: break;
      case Drums::Hats:
        for (int k = 0; k < 16; k += 4) Hit(p, r + k + 2, kHatChannel, kClosedHat, 0x18);
        break;
      case Drums::Light:
        Hit(p, r, kKickChannel, kKick);
        Hit(p, r + 10, kKickChannel, kKick, 0x30);
        Hit(p, r + 12, kSnareChannel, kRim);
        if (bar % 2 == 1) Ghost(p, r + 7, kSnareChannel, kSnare, 0x06);
        for (int k = 0; k < 16; k += 2)
          Hit(p, r + k, kHatChannel, kClosedHat, k % 4 == 2 ? 0x24 : 0x14);
        Hit(p, r + 6, kPercChannel, kShaker);
        Hit(p, r + 14, kPercChannel, kShaker);
        break;
      case Drums::Half:
        Hit(p, r, kKickChannel, kKick);
        Hit(p, r + 10, kKickChannel, kKick, 0x34);
        Hit(p, r + 8, kSnareChannel, kSnare);
        for (int k = 0; k < 16; k += 2) Hit(p, r + k, kHatChannel, kClosedHat, 0x1C);
        // The last hat of a phrase rolls into the next one.
        if (lastBar && !s.fill)
          Put(p, r + 14, kHatChannel, kClosedHat, 60, 60, kExtended, Retrigger(2));
        break;
      case Drums::Full:
        for (int k = 0; k < 16; k += 4) Hit(p, r + k, kKickChannel, kKick);
        Hit(p, r + 4, kSnareChannel, kSnare);
        Hit(p, r + 12, kSnareChannel, kSnare);
        if (bar % 2 == 1) Ghost(p, r + 15, kSnareChannel, kSnare, 0x05);
        Ghost(p, r + 7, kSnareChannel, kSnare, 0x07);
        for (int k = 1; k < 16; k += 2) Hit(p, r + k, kHatChannel, kClosedHat, 0x14);
        for (int k = 2; k < 16; k += 4) Hit(p, r + k, kPercChannel, kOpenHat, 0x20);
        if (lastBar && !s.fill)
          Put(p, r + 15, kHatChannel, kClosedHat, 60, 60, kExtended, Retrigger(2));
        break;
      case Drums::Driving:
        for (int k = 0; k < 16; k += 4) Hit(p, r + k, kKickChannel, kKick);
        // A push half a row before the phrase's last beat.
        if (lastBar)
          Put(p, r + 13, kKickChannel, kKick, 60, 60, kExtended, NoteDelay(kTicksPerRow / 2));
        Hit(p, r + 4, kSnareChannel, kClap);
        Hit(p, r + 12, kSnareChannel, kClap);
        for (int k = 0; k < 16; ++k)
          Hit(p, r + k, kHatChannel, kClosedHat, k % 2 == 0 ? 0x22 : 0x12);
        for (int k = 2; k < 16; k += 4)
          Hit(p, r + k, kPercChannel, k == 10 ? kCowbell : kRide, 0x1C);
        break;
    }
  }
  if (s.crash) Hit(p, 0, kFxChannel, kCrash);
  if (s.fill) {
    for (int row : {48, 50, 52, 54}) Hit(p, row, kPercChannel, kShaker, 0x20);
    // Toms that fall in pitch as they ring.
    Hit(p, 56, kPercChannel, kHighTom, 0x30);
    Hit(p, 58, kPercChannel, kHighTom, 0x28);
    Hit(p, 60, kPercChannel, kLowTom, 0x30);
    Hit(p, 62, kPercChannel, kLowTom, 0x2C);
    for (int row : {57, 59, 61, 63}) Effect(p, row, kPercChannel, kSlideDown, 0x03);
    Put(p, 60, kSnareChannel, kSnare, 60, 60, kExtended, Retrigger(3));
  }
  if (s.swell != 0) {
    // Enter the swell late enough that its peak, at the sample's end, lands on the next downbeat.
    const double lead = 16 * kTicksPerRow * 0.020 * kSampleRate;
    const double skip = static_cast<double>(sizes[s.swell]) - lead;
    Put(p, 48, kFxChannel, s.swell, 60, 60, kSampleOffset,
        static_cast<uint8_t>(std::clamp(std::lround(skip / 256.0), 0L, 255L)));
  }
}

// Under a quiet section the echo channel, free there, breathes from another
// part of the atmosphere's cloud each time, and fades out before the next phrase.
void AddAtmosphere(Pattern& p, const Style& s, const SampleBytes& sizes) {
  if (!s.atmosphere || s.echo) return;
  const uint32_t pages = static_cast<uint32_t>(sizes[kAtmosphere] / 256) - 8;
  const auto offset = static_cast<uint8_t>(1u + s.seed * 37u % pages);
  Put(p, 0, kEchoChannel, kAtmosphere, 57, 60, kSampleOffset, offset);
  for (int row = 40; row < 48; ++row) Effect(p, row, kEchoChannel, kVolumeSlide, 0x01);
}

void AddBass(Pattern& p, const Style& s) {
  const int root = 36;  // the bass samples play C2 at period 214
  for (int bar = 0; bar < 4; ++bar) {
    const int r = bar * 16;
    int note = s.bars[static_cast<size_t>(bar)].root % 12 + 24;  // C1..B1
    if (note < 33) note += 12;                                   // keep it at A1..G#2
    const int fifth = note + 7;
    switch (s.bass) {
      case BassLine::None: break;
      case BassLine::Whole:
        // One sub note per bar, gliding to the next root rather than striking it.
        if (bar == 0) {
          Put(p, r, kBassChannel, kSubBass, note, root);
        } else {
          Put(p, r, kBassChannel, 0, note, root, kTonePortamento, 0x18);
        }
        break;
      case BassLine::Eighths:
        for (int k = 0; k < 16; k += 2)
          Put(p, r + k, kBassChannel, kBass, (k == 6 || k == 14) ? note + 12 : note, root);
        if (bar == 3 && s.bassDrop) Effect(p, r + 15, kBassChannel, kSlideDown, 0x06);
        break;
      case BassLine::Offbeat:
        Put(p, r, kBassChannel, kSubBass, note, root);
        for (int k = 2; k < 16; k += 4)
          Put(p, r + k, kBassChannel, kBass, k == 10 ? fifth : note, root);
        break;
      case BassLine::Pulse:
        for (int k = 0; k < 16; ++k) {
          if (k % 4 == 0) continue;  // room for the kick
          if (k == 15 && bar % 2 == 1) {
            // The last sixteenth of every other bar glides up an octave.
            Put(p, r + k, kBassChannel, 0, note + 12, root, kTonePortamento, 0x20);
            continue;
          }
          Put(p, r + k, kBassChannel, kBass, k == 11 ? fifth : note, root, kSetVolume,
              k % 2 == 0 ? 0x3C : 0x28);
        }
        break;
    }
  }
}

// Close voicing around E4: the three chord tones nearest the middle of the keyboard.
std::array<int, 3> CloseVoicing(const Chord& c) {
  return {NearestWithPitchClass(60, {c.root % 12}, 55, 66),
          NearestWithPitchClass(64, {(c.root + c.third) % 12}, 58, 70),
          NearestWithPitchClass(67, {(c.root + c.fifth) % 12}, 61, 73)};
}

// Each voice moves to the nearest tone of the next chord that no lower voice took.
std::array<int, 3> LedVoicing(const std::array<int, 3>& from, const Chord& c) {
  std::vector<int> classes = ChordTones(c);
  std::array<int, 3> to{};
  for (size_t v = 0; v < 3; ++v) {
    to[v] = NearestWithPitchClass(from[v], classes, from[v] - 6, from[v] + 6);
    classes.erase(std::find(classes.begin(), classes.end(), to[v] % 12));
  }
  return to;
}

void AddPad(Pattern& p, const Style& s) {
  if (s.pad == 0) return;
  std::array<int, 3> voices = CloseVoicing(s.bars[0]);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = s.bars[static_cast<size_t>(bar)];
    if (bar > 0) voices = s.padGlide ? LedVoicing(voices, c) : CloseVoicing(c);
    for (int v = 0; v < 3; ++v) {
      const int channel = kPadChannel1 + v;
      const int note = voices[static_cast<size_t>(v)];
      if (bar > 0 && s.padGlide) {
        Put(p, bar * 16, channel, 0, note, 60, kTonePortamento,
            0x03);  // the chord slides into place
      } else if (bar == 0 && s.padSwell) {
        Put(p, 0, channel, s.pad, note, 60, kSetVolume, s.padVolume / 4);
        // Five steps a row: rise to the section's level in the first bar.
        const int rows = (Vol(s.padVolume) - Vol(s.padVolume / 4)) / (kTicksPerRow - 1);
        for (int row = 1; row <= rows; ++row) Effect(p, row, channel, kVolumeSlide, 0x10);
      } else {
        Put(p, bar * 16, channel, s.pad, note, 60, kSetVolume, s.padVolume);
      }
    }
  }
}

// Notes of the chord up and down; the first note of each bar sets sample and
// volume, the others leave the effect column to swing the pan from side to side.
void AddArpeggio(Pattern& p, const Style& s, int channel, uint8_t sample, int step, uint8_t volume,
                 int baseNote, std::array<uint8_t, 2> pans) {
  static constexpr std::array<int, 6> kOrder{0, 1, 2, 3, 2, 1};
  int k = 0;
  for (int row = 0; row < kPatternRows; row += step, ++k) {
    const Chord& c = s.bars[static_cast<size_t>(row / 16)];
    const std::array<int, 4> tones{c.root % 12, (c.root + c.third) % 12, (c.root + c.fifth) % 12,
                                   c.root % 12 + 12};
    const int pick = tones[static_cast<size_t>(kOrder[static_cast<size_t>(k) % kOrder.size()])];
    int note = baseNote + (pick - baseNote % 12 + 24) % 24;
    if (pick >= 12 && note < baseNote + 12) note += 12;
    if (row % 16 == 0) {
      Put(p, row, channel, sample, note, 60, kSetVolume, volume);
    } else {
      Put(p, row, channel, 0, note, 60, kPan, pans[static_cast<size_t>(k % 2)]);
    }
  }
}

bool Sustains(uint8_t instrument) { return instrument == kSquareLead || instrument == kSawLead; }

void AddLead(Pattern& p, const Style& s) {
  if (s.lead == 0) return;
  Xorshift32 random(s.seed);
  int previous = 72;
  int echoes = 0;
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
      const int row = bar * 16 + b.row;
      if (s.leadGlide && Sustains(s.lead) && b.row != 0 && std::abs(note - previous) <= 2) {
        Put(p, row, kLeadChannel, 0, note, 60, kTonePortamento, 0x04);  // slurred, no new attack
      } else if (b.row % 4 == 3) {
        Put(p, row, kLeadChannel, s.lead, note, 60, kExtended,
            NoteDelay(2));  // lazily behind the beat
      } else {
        Put(p, row, kLeadChannel, s.lead, note, 60);
      }
      previous = note;
      // Long notes sing with a little vibrato after their start; the phrase's last note fades as it
      // sings.
      for (int held = 2; held < b.length; ++held) {
        const bool fading = lastOfPhrase && Sustains(s.lead) && held >= b.length - 3;
        Effect(p, row + held, kLeadChannel, fading ? kVibratoFade : kVibrato, fading ? 0x02 : 0x43);
      }
      if (s.echo && row + 3 < kPatternRows) {
        Put(p, row + 3, kEchoChannel, s.lead, note, 60, kSetVolume, 0x12);
        // The echo answers from alternate sides.
        Effect(p, row + 2, kEchoChannel, kPan, echoes++ % 2 == 0 ? 0x02 : 0x0D);
      }
    }
  }
}

// A second melody in half notes under the lead: chord tones below it that move
// by the smallest step, slurred where the step is a tone or less.
void AddCounterLine(Pattern& p, const Style& s) {
  if (s.counterLine == 0 || s.counter != 0) return;
  int previous = 0;
  for (int row = 0; row < kPatternRows; row += 8) {
    const Chord& c = s.bars[static_cast<size_t>(row / 16)];
    const std::vector<int> tones = ChordTones(c);
    int note;
    if (previous == 0) {
      note = NearestWithPitchClass(66, {(c.root + c.third) % 12}, 60, 72);
    } else {
      // Move if the chord allows it: the nearest chord tone other than the one held.
      std::vector<int> others;
      for (int t : tones) {
        if (t != previous % 12) others.push_back(t);
      }
      note = NearestWithPitchClass(previous, others, 60, 72);
    }
    if (previous == 0) {
      Put(p, row, kCounterChannel, s.counterLine, note, 60, kSetVolume, 0x20);
    } else if (std::abs(note - previous) <= 2) {
      Put(p, row, kCounterChannel, 0, note, 60, kTonePortamento, 0x02);
    } else {
      Put(p, row, kCounterChannel, 0, note, 60);
    }
    for (int held = 4; held < 8; ++held) Effect(p, row + held, kCounterChannel, kVibrato, 0x32);
    previous = note;
  }
}

Pattern BuildPattern(const Style& s, const SampleBytes& sizes) {
  Pattern p;
  AddDrums(p, s, sizes);
  AddAtmosphere(p, s, sizes);
  AddBass(p, s);
  AddPad(p, s);
  AddLead(p, s);
  AddCounterLine(p, s);
  if (s.arp != 0) AddArpeggio(p, s, kArpChannel, s.arp, s.arpStep, s.arpVolume, 60, {0x0B, 0x05});
  if (s.counter != 0) AddArpeggio(p, s, kCounterChannel, s.counter, 8, 0x1C, 72, {0x04, 0x0A});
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
  s[0] = {.bars = relief,
          .bass = BassLine::Whole,
          .pad = kWarmPad,
          .padVolume = 0x24,
          .seed = 2,
          .padSwell = true,
          .atmosphere = true};
  s[1] = {.bars = relief,
          .drums = Drums::Hats,
          .bass = BassLine::Whole,
          .pad = kWarmPad,
          .padVolume = 0x24,
          .seed = 3,
          .arp = kPluck,
          .arpStep = 4,
          .atmosphere = true};
  s[2] = {.bars = relief,
          .drums = Drums::Light,
          .bass = BassLine::Eighths,
          .pad = kWarmPad,
          .arp = kPluck,
          .arpStep = 2};
  s[3] = {.bars = relief,
          .drums = Drums::Half,
          .bass = BassLine::Eighths,
          .pad = kStrings,
          .arp = kPluck,
          .arpStep = 2,
          .fill = true,
          .swell = kRiser};
  s[4] = {.bars = relief,
          .drums = Drums::Full,
          .bass = BassLine::Eighths,
          .pad = kStrings,
          .lead = kSquareLead,
          .rhythm = {1, 0, 1, 3},
          .seed = 4,
          .arp = kPluck,
          .arpStep = 2,
          .echo = true,
          .crash = true,
          .fill = true,
          .leadGlide = true,
          .bassDrop = true};
  // 5..6: the whirl, a breakdown.
  s[5] = {.bars = whirl,
          .bass = BassLine::Whole,
          .pad = kGlassPad,
          .padVolume = 0x28,
          .seed = 5,
          .counter = kBell,
          .crash = true,
          .padSwell = true,
          .padGlide = true,
          .atmosphere = true};
  s[6] = {.bars = whirl,
          .bass = BassLine::Whole,
          .pad = kGlassPad,
          .padVolume = 0x28,
          .lead = kMarimba,
          .rhythm = {0, 3, 0, 3},
          .seed = 6,
          .counter = kBell,
          .swell = kReverseCymbal,
          .padGlide = true,
          .atmosphere = true};
  // 7..11: the water; stones drop on the half notes.
  s[7] = {.bars = water,
          .drums = Drums::Half,
          .bass = BassLine::Offbeat,
          .pad = kWarmPad,
          .arp = kMarimba,
          .arpStep = 4,
          .crash = true};
  s[8] = {.bars = water,
          .drums = Drums::Light,
          .bass = BassLine::Offbeat,
          .pad = kWarmPad,
          .arp = kPluck,
          .arpStep = 2};
  s[9] = {.bars = {kDm, kG, kC, kAm},
          .drums = Drums::Light,
          .bass = BassLine::Offbeat,
          .pad = kWarmPad,
          .lead = kBell,
          .rhythm = {0, 3, 0, 3},
          .seed = 9,
          .arp = kPluck,
          .arpStep = 2,
          .echo = true,
          .counterLine = kGlassPad};
  s[10] = {.bars = water,
           .drums = Drums::Full,
           .bass = BassLine::Eighths,
           .pad = kStrings,
           .lead = kSawLead,
           .rhythm = {1, 2, 1, 3},
           .seed = 10,
           .arp = kPluck,
           .arpStep = 2,
           .echo = true,
           .fill = true,
           .leadGlide = true,
           .bassDrop = true,
           .counterLine = kOrgan};
  s[11] = {.bars = pulse,
           .drums = Drums::Half,
           .bass = BassLine::Whole,
           .pad = kChoir,
           .padVolume = 0x28,
           .counter = kBell,
           .swell = kRiser,
           .padSwell = true,
           .atmosphere = true};
  // 12..14: the pulsing object.
  s[12] = {.bars = pulse,
           .drums = Drums::Driving,
           .bass = BassLine::Pulse,
           .pad = kStrings,
           .lead = kBrass,
           .rhythm = {1, 1, 1, 3},
           .seed = 12,
           .crash = true};
  s[13] = {.bars = pulse,
           .drums = Drums::Driving,
           .bass = BassLine::Pulse,
           .pad = kStrings,
           .lead = kSawLead,
           .rhythm = {2, 1, 2, 3},
           .seed = 13,
           .arp = kArpSynth,
           .arpStep = 2,
           .echo = true,
           .leadGlide = true,
           .counterLine = kOrgan};
  s[14] = {.bars = pulse,
           .drums = Drums::Driving,
           .bass = BassLine::Pulse,
           .pad = kChoir,
           .lead = kSawLead,
           .rhythm = {1, 2, 1, 0},
           .seed = 14,
           .arp = kArpSynth,
           .arpStep = 2,
           .echo = true,
           .fill = true,
           .leadGlide = true,
           .counterLine = kOrgan};
  // 15..20: swirl, tunnel, swirl.
  s[15] = {.bars = swirl,
           .drums = Drums::Full,
           .bass = BassLine::Eighths,
           .pad = kStrings,
           .arp = kArpSynth,
           .arpStep = 2,
           .crash = true};
  s[16] = {.bars = swirl,
           .drums = Drums::Full,
           .bass = BassLine::Eighths,
           .pad = kStrings,
           .lead = kSquareLead,
           .rhythm = {0, 1, 0, 3},
           .seed = 16,
           .arp = kArpSynth,
           .arpStep = 2,
           .echo = true,
           .fill = true,
           .leadGlide = true,
           .counterLine = kGlassPad};
  s[17] = {.bars = tunnel,
           .drums = Drums::Driving,
           .bass = BassLine::Pulse,
           .pad = kOrgan,
           .padVolume = 0x1C,
           .arp = kArpSynth,
           .arpStep = 2,
           .crash = true};
  s[18] = {.bars = tunnel,
           .drums = Drums::Driving,
           .bass = BassLine::Pulse,
           .pad = kOrgan,
           .padVolume = 0x1C,
           .lead = kSawLead,
           .rhythm = {2, 2, 1, 3},
           .seed = 18,
           .echo = true,
           .swell = kRiser,
           .leadGlide = true,
           .counterLine = kChoir};
  s[19] = {.bars = swirl,
           .drums = Drums::Full,
           .bass = BassLine::Eighths,
           .pad = kChoir,
           .lead = kSawLead,
           .rhythm = {1, 0, 1, 3},
           .seed = 19,
           .arp = kPluck,
           .arpStep = 2,
           .echo = true,
           .crash = true,
           .leadGlide = true,
           .counterLine = kOrgan};
  s[20] = {.bars = {kF, kG, kC, kAm},
           .drums = Drums::Full,
           .bass = BassLine::Eighths,
           .pad = kChoir,
           .lead = kSquareLead,
           .rhythm = {1, 2, 1, 3},
           .seed = 20,
           .arp = kPluck,
           .arpStep = 2,
           .echo = true,
           .fill = true,
           .swell = kReverseCymbal,
           .leadGlide = true,
           .bassDrop = true,
           .counterLine = kGlassPad};
  // 21..24: the two still pictures.
  s[21] = {.bars = credits,
           .drums = Drums::Light,
           .bass = BassLine::Whole,
           .pad = kWarmPad,
           .lead = kBell,
           .rhythm = {0, 3, 0, 3},
           .seed = 21,
           .arp = kMarimba,
           .arpStep = 4,
           .crash = true,
           .counterLine = kGlassPad};
  s[22] = {.bars = credits,
           .drums = Drums::Light,
           .bass = BassLine::Offbeat,
           .pad = kWarmPad,
           .lead = kBell,
           .rhythm = {3, 0, 3, 0},
           .seed = 22,
           .arp = kMarimba,
           .arpStep = 4,
           .echo = true};
  s[23] = {.bars = whirl,
           .drums = Drums::Hats,
           .bass = BassLine::Whole,
           .pad = kChoir,
           .padVolume = 0x24,
           .lead = kBell,
           .rhythm = {0, 3, 0, 3},
           .seed = 23,
           .arp = kPluck,
           .arpStep = 4,
           .crash = true,
           .padGlide = true,
           .atmosphere = true};
  s[24] = {.bars = {kF, kG, kC, kC},
           .drums = Drums::Hats,
           .bass = BassLine::Whole,
           .pad = kChoir,
           .padVolume = 0x24,
           .lead = kBell,
           .rhythm = {3, 3, 0, 3},
           .seed = 24,
           .counter = kGlassPad,
           .padGlide = true,
           .atmosphere = true};
  // 25..27: the end of the show, and the song's way back to its start.
  s[25] = {.bars = relief,
           .drums = Drums::Full,
           .bass = BassLine::Eighths,
           .pad = kStrings,
           .lead = kSquareLead,
           .rhythm = {1, 0, 1, 3},
           .seed = 4,
           .arp = kPluck,
           .arpStep = 2,
           .echo = true,
           .crash = true,
           .leadGlide = true,
           .counterLine = kOrgan};
  s[26] = {.bars = {kAm, kF, kG, kAm},
           .drums = Drums::Light,
           .bass = BassLine::Offbeat,
           .pad = kWarmPad,
           .lead = kMarimba,
           .rhythm = {0, 3, 0, 3},
           .seed = 26,
           .arp = kPluck,
           .arpStep = 2};
  s[27] = {.bars = {kAm, kF, kG, kAm},
           .bass = BassLine::Whole,
           .pad = kWarmPad,
           .seed = 27,
           .counter = kBell,
           .crash = true,
           .padGlide = true,
           .atmosphere = true};
  return s;
}

constexpr std::array<uint8_t, kSongLength> kOrder{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  8,
                                                  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                  20, 21, 22, 23, 24, 25, 26, 27, 26};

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
    // The drop rises as it sinks in; every fourth one bounces once more.
    Effect(p, cue.row + 1, kSyncChannel, index % 4u == 3u ? kExtended : kSlideUp,
           index % 4u == 3u ? Retrigger(3) : 0x04);
  } else if (cue.happening.find("object appears") != std::string::npos) {
    c.sample = kImpact;
    c.period = NotePeriod(36, 36);
    for (int row = cue.row + 1; row < cue.row + 13; ++row)
      Effect(p, row, kSyncChannel, kSlideDown, 0x01);  // the blow sinks
  }
  c.effect = kSync;
  c.param = 0;
}

// A sustained melody note that the next position does not replace would ring
// on under it for good: fade it out over the next half bar instead.
void ReleaseHeldNotes(std::vector<Pattern>& patterns, const std::vector<uint8_t>& order) {
  for (size_t i = 0; i < order.size(); ++i) {
    const Pattern& current = patterns[order[i]];
    Pattern& next = patterns[order[(i + 1) % order.size()]];
    for (int channel : {kLeadChannel, kCounterChannel, kEchoChannel}) {
      bool sounding = false;
      for (int row = 0; row < kPatternRows; ++row)
        sounding = sounding || current.At(row, channel).period != 0;
      for (int row = 0; sounding && row < 8 && next.At(row, channel).period == 0; ++row) {
        Effect(next, row, channel, kVolumeSlide, 0x01);
      }
    }
  }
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
                      drop == 48 ? "stone 49 drops; the water scene ends"
                                 : "stone " + std::to_string(drop + 1) + " drops"});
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
  SampleBytes sizes{};
  for (size_t i = 0; i < song.samples.size() && i + 1 < sizes.size(); ++i)
    sizes[i + 1] = song.samples[i].data.size();
  for (SynthSample& s : song.samples) s.volume = Vol(s.volume);
  const std::vector<Style> sections = Sections();
  for (const Style& s : sections) song.patterns.push_back(BuildPattern(s, sizes));
  SetPans(song.patterns[0]);
  song.order.assign(kOrder.begin(), kOrder.end());
  ReleaseHeldNotes(song.patterns, song.order);
  // Sync cells go into the pattern each cue's position plays. A pattern that
  // two positions share must carry the same cues at both.
  const std::vector<SyncCue> cues = DefaultSyncSchedule();
  for (uint32_t i = 0; i < cues.size(); ++i)
    PutSyncCell(song.patterns[kOrder[cues[i].order]], cues[i], i);
  return song;
}

}  // namespace velmora::tools
