// What the emulated PC hands to the world outside: shown images at each
// retrace, happenings, console text. The headless recorder and the window
// implement it; the PC knows nothing of either.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/machine.h"
#include "pc/clock.h"
#include "pc/vga_presenter.h"

namespace pc {

class PcHost {
 public:
  virtual ~PcHost() = default;
  // Whether Retrace needs the image (building it costs a pass over the screen).
  [[nodiscard]] virtual bool WantsImages() const { return false; }
  // Retrace `frame` began at `at`; image is null unless wanted.
  virtual void Retrace(uint64_t frame, Ticks at, const ShownImage* image) {
    (void)frame, (void)at, (void)image;
  }
  // A happening the program reported at `at` (what it means is the host's business).
  virtual void Happening(Ticks at, const velmora::Happening& happening) {
    (void)at, (void)happening;
  }
  // Text that DOS printed.
  virtual void Console(std::string_view text) { (void)text; }
};

// Where real time comes from when the emulated clock follows the host.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Ticks Now() = 0;
  virtual void WaitUntil(Ticks t) = 0;
};

}  // namespace pc
