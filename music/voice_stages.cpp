#include "music/voice_stages.h"

#include <algorithm>

#include "music/gf1_driver.h"
#include "music/gf1_tables.h"

namespace velmora {
namespace {

constexpr uint8_t kVoiceStop = 0x03;
constexpr uint8_t kRampStop = 0x03;

uint16_t LevelOf(uint16_t volume, uint16_t masterVolume) {
  return VolumeTable[Scaled(volume, masterVolume)];
}

// Card address of sample `number`'s first byte: none for a channel that had
// no sample before, which carries no offset over.
bool PreviousSampleStart(const PlayerState& player, uint16_t number, uint32_t& start) {
  if (number == 0 || number > kSampleCount) return false;
  start = player.module.SampleTable[number - 1u].dramStart;
  return true;
}

void SetEndAndLoop(Machine& m, const GfState& s, const ChannelRecord& r) {
  GfSetAddress(m, s, kGfEnd, r.sampleStart + r.end);
  GfSetAddress(m, s, kGfLoopStart, r.sampleStart + r.loopStart);
}

// The full replay lets a sample number without a note wait for the next note,
// so every note sets the voice's end and loop.
void StartNote(Machine& m, const GfState& s, const ChannelRecord& r, bool full) {
  GfWrite8(m, s, kGfVoiceControl, kVoiceStop);
  GfSettle(m, s);
  GfSetAddress(m, s, kGfCurrent, r.sampleStart + r.sampleOffset);
  GfSettle(m, s);
  if (full || r.sample != r.prevSample) {
    SetEndAndLoop(m, s, r);
    GfWrite8(m, s, kGfVoiceControl, kVoiceStop);
  }
}

// The voice runs on in the new sample at the distance it had reached in the
// old one, or at the pending offset.
void ChangeSample(Machine& m, const PlayerState& player, ChannelRecord& r) {
  const GfState& s = player.card;
  if (r.sample == r.prevSample) return;
  const uint16_t high = GfRead16(m, s, kGfReadCurrentHigh);
  const uint16_t low = GfRead16(m, s, kGfReadCurrentLow);
  uint16_t offset = 0;
  uint32_t previousStart = 0;
  if (PreviousSampleStart(player, r.prevSample, previousStart)) {
    offset = static_cast<uint16_t>(GfAddressFromRegisters(high, low) -
                                   static_cast<uint16_t>(previousStart));
  }
  if (offset >= r.end) offset = static_cast<uint16_t>(r.end - 1u);
  if (r.sampleOffset == 0) r.sampleOffset = offset;
  GfSetAddress(m, s, kGfCurrent, r.sampleStart + r.sampleOffset);
  GfSettle(m, s);
  SetEndAndLoop(m, s, r);
  GfWrite8(m, s, kGfVoiceControl, static_cast<uint8_t>(r.voiceMode));
  GfSettle(m, s);
}

void MoveToOffset(Machine& m, const GfState& s, const ChannelRecord& r) {
  if (r.sampleOffset == 0) return;
  GfSetAddress(m, s, kGfCurrent, r.sampleStart + r.sampleOffset);
  GfSettle(m, s, GfSettlePort::MixControl);
}

void SetVolume(Machine& m, const PlayerState& player, const ChannelRecord& r) {
  const uint16_t from = LevelOf(r.prevVolume, player.MasterVolume);
  const uint16_t to = LevelOf(r.volume, player.MasterVolume);
  if ((from >> 8) == (to >> 8)) {
    GfWrite8(m, player.card, kGfVolumeControl, kRampStop);
    GfWrite16(m, player.card, kGfVolume, to);
  } else {
    GfRampVolume(m, player.card, from, to);
  }
}

void UpdateVoice(Machine& m, PlayerState& player, uint16_t c) {
  const GfState& s = player.card;
  ChannelRecord& r = player.channels[c];
  GfSelectVoice(m, s, static_cast<uint8_t>(c));
  if (r.pendingPan != r.pan) {
    r.pan = r.pendingPan;
    GfWrite8(m, s, kGfPan, r.pan);
  }
  switch (r.triggerMode) {
    case kTriggerNote: StartNote(m, s, r, IsFull(player)); break;
    case kTriggerSampleChange: ChangeSample(m, player, r); break;
    default: MoveToOffset(m, s, r); break;
  }
  SetVolume(m, player, r);
  GfWrite16(m, s, kGfFrequency, r.frequency);
}

}  // namespace

uint16_t Scaled(uint16_t volume, uint16_t masterVolume) {
  const uint32_t index = (uint32_t{volume} * masterVolume + 32u) / 64u;
  return static_cast<uint16_t>(std::min<uint32_t>(index, VolumeTable.size() - 1));
}

bool VoiceMoves(const ChannelRecord& r) {
  return r.triggerMode == kTriggerNote ||
         (r.triggerMode == kTriggerSampleChange && r.sample != r.prevSample) ||
         (r.triggerMode == kTriggerNone && r.sampleOffset != 0);
}

void VoiceFadeStage(Machine& machine, PlayerState& player) {
  for (uint16_t c = 0; c < PlayedChannels(player); ++c) {
    ChannelRecord& r = player.channels[c];
    if (!VoiceMoves(r)) continue;
    GfSelectVoice(machine, player.card, static_cast<uint8_t>(c));
    GfRampVolume(machine, player.card, LevelOf(r.prevVolume, player.MasterVolume), VolumeTable[0]);
    r.prevVolume = 0;
  }
}

void VoiceUpdateStage(Machine& machine, PlayerState& player) {
  for (uint16_t c = 0; c < PlayedChannels(player); ++c) UpdateVoice(machine, player, c);
  // Every note of the tick starts here, after all voices have been set up.
  for (uint16_t c = 0; c < PlayedChannels(player); ++c) {
    ChannelRecord& r = player.channels[c];
    GfSelectVoice(machine, player.card, static_cast<uint8_t>(c));
    if (r.triggerMode == kTriggerNote) {
      GfWrite8(machine, player.card, kGfVoiceControl, static_cast<uint8_t>(r.voiceMode));
      GfSettle(machine, player.card);
    }
    r.triggerMode = kTriggerNone;
    r.sampleOffset = 0;
  }
}

}  // namespace velmora
