// The two interrupts after a tick that program the card's voices from the
// channel records: the fade 4 ms after the tick, the update 5 ms after it.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "music/player.h"

namespace velmora {

// The VolumeTable index of a channel volume at the player's MasterVolume.
uint16_t Scaled(uint16_t volume, uint16_t masterVolume);

// Whether the voice update moves or restarts the channel's voice.
bool VoiceMoves(const ChannelRecord& r);

void VoiceFadeStage(Machine& machine, PlayerState& player);
void VoiceUpdateStage(Machine& machine, PlayerState& player);

}  // namespace velmora
