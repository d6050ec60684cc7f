#include "pc/pic.h"

namespace pc {

void PicWrite(Pic& pic, uint16_t port, uint8_t value) {
  if (port == 0x21) {
    pic.mask = value;
  } else if (port == 0x20 && (value & 0xE0) == 0x20) {
    // Non-specific or specific end of interrupt; only IRQ 0 is ever in service.
    pic.irq0InService = false;
  }
}

uint8_t PicRead(const Pic& pic, uint16_t port) {
  if (port == 0x21) return pic.mask;
  return pic.irq0Requested ? 0x01 : 0x00;  // interrupt request register
}

bool PicIrq0Deliverable(const Pic& pic) {
  return pic.irq0Requested && !pic.irq0InService && (pic.mask & 0x01) == 0;
}

void PicAcknowledgeIrq0(Pic& pic) {
  pic.irq0Requested = false;
  pic.irq0InService = true;
}

}  // namespace pc
