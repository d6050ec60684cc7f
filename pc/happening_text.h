// A happening as every host's event log writes it, without the time stamp:
// "scene-start scene=2", "sync order=3 row=16 channel=5", "player-stop".
#pragma once

#include <string>

#include "machine/machine.h"

namespace pc {

std::string HappeningText(const velmora::Happening& happening);

}  // namespace pc
