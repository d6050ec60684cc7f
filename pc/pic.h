// The first 8259 interrupt controller, as far as IRQ 0 needs it: the mask
// register (21h), end of interrupt (20h), one request latch and in-service bit.
#pragma once

#include <cstdint>

namespace pc {

struct Pic {
  uint8_t mask = 0xB8;  // what DOS leaves: timer, keyboard, cascade, floppy enabled
  bool irq0Requested = false;
  bool irq0InService = false;
};

void PicWrite(Pic& pic, uint16_t port, uint8_t value);
uint8_t PicRead(const Pic& pic, uint16_t port);
// True when a requested IRQ 0 may be taken now (unmasked, none in service).
bool PicIrq0Deliverable(const Pic& pic);
// The processor takes IRQ 0: the request moves to in-service.
void PicAcknowledgeIrq0(Pic& pic);

}  // namespace pc
