#include "music/player.h"

namespace velmora {

void NoOpTick(void* /*context*/) {}

}  // namespace velmora
