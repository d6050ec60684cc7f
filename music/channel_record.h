// What the replay knows about one channel; channel c plays on card voice c.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// The card has 32 voices: no module can use more channels than that.
inline constexpr size_t kMaxChannels = 32;

// What the next voice update does with a channel's voice.
enum TriggerMode : uint16_t {
  kTriggerNone = 0,
  kTriggerSampleChange = 1,  // a sample number without a note
  kTriggerNote = 2,
};

// GF1 voice control values that start a voice.
inline constexpr uint16_t kVoicePlayOnce = 0x00;
inline constexpr uint16_t kVoiceLoop = 0x08;

struct ChannelRecord {
  uint32_t sampleStart = 0;  // card address of the current sample
  uint16_t frequency = 0;    // GF1 frequency value, written at every voice update
  uint16_t volume = 0;       // 0..63
  uint16_t prevVolume = 0;   // volume at the start of the tick
  uint16_t finetuneRow = 0;  // 0..15
  uint16_t loopStart = 0;    // bytes
  uint16_t loopLength = 0;   // bytes
  uint16_t end = 0;          // sample length, or loop end for a looped sample
  uint16_t period = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
  uint8_t vibratoPos = 0;
  uint8_t vibratoDepth = 0;  // 0..15
  uint8_t vibratoSpeed = 0;  // speed x 16
  uint16_t portaTarget = 0;  // period of the last note given in a cell
  uint16_t portaSpeed = 0;
  uint16_t ticksSinceRow = 0;
  uint16_t sample = 0;      // 1..31; 0 before the first sample number
  uint16_t prevSample = 0;  // `sample` before the last sample number
  std::array<uint16_t, 3> arpPeriods{};
  uint16_t arpIndex = 0;
  uint16_t triggerMode = kTriggerNone;
  uint16_t voiceMode = kVoicePlayOnce;
  uint16_t sampleOffset = 0;  // pending start offset in bytes; 0 = none
  uint8_t pan = 0;
  uint8_t pendingPan = 0;

  // Kept by the full replay only.
  uint16_t rowNote = 0;      // the period the row's cell gave (finetuned); 0 none
  uint16_t tremoloBase = 0;  // the volume tremolo swings around
  uint8_t tremoloPos = 0;
  uint8_t tremoloDepth = 0;  // 0..15
  uint8_t tremoloSpeed = 0;  // 0..15
  uint8_t vibratoWave = 0;   // E4x: 0 sine, 1 ramp, 2-3 square; +4 keeps the position on a note
  uint8_t tremoloWave = 0;   // E7x, the same
  uint8_t glissando = 0;     // E3x: 1 tone portamento sounds in semitones
  uint8_t offsetMemory = 0;  // the last non-zero 9xx
  uint16_t loopRow = 0;      // E60's row
  uint8_t loopCount = 0;     // repeats left of the running E6x; 0 none
};

}  // namespace velmora
