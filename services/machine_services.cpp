/*
 * Thin screen and console helpers over the machine. Text goes to DOS, and modes and palettes go to
 * the VGA. The retrace waits poll the input status port and idle the machine between reads.
 */
#include "services/machine_services.h"

namespace velmora {
namespace {

bool InRetrace(Machine& machine) { return (machine.In8(kInputStatusPort) & kRetraceBit) != 0; }

}  // namespace

void PrintString(Machine& machine, const char* text) { machine.DosPrintString(text); }

void SetVideoMode(Machine& machine, uint8_t mode) { machine.SetVideoMode(mode); }

void SetPalette(Machine& machine, const uint8_t* palette) {
  machine.Out8(0x3C8, 0);
  for (uint32_t i = 0; i < 768; ++i) machine.Out8(0x3C9, palette[i]);
}

// Any retrace already under way is waited out first, so the return falls at the start of a new one
// and never midway through.
void WaitRetraceStart(Machine& machine) {
  while (InRetrace(machine)) machine.Idle();
  while (!InRetrace(machine)) machine.Idle();
}

void WaitRetraceEnd(Machine& machine) {
  while (!InRetrace(machine)) machine.Idle();
  while (InRetrace(machine)) machine.Idle();
}

}  // namespace velmora
