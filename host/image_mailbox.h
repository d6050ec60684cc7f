// Hands the newest shown image from the demo's thread to the window's: the
// window takes whatever is newest when it is ready to show a frame, and
// images it had no time for are simply passed over.
#pragma once

#include <cstdint>
#include <mutex>

#include "pc/vga_presenter.h"

namespace host {

class ImageMailbox {
 public:
  // Producer. Returns false, posting nothing, when the image is the same as
  // the one posted last.
  bool Post(const pc::ShownImage& image);
  // Consumer. Moves the newest image into `into`; false when none came since the last take.
  bool TakeNewest(pc::ShownImage& into);

 private:
  pc::ShownImage lastPosted_;  // the producer's own copy, compared without the lock
  bool anyPosted_ = false;
  std::mutex mutex_;
  pc::ShownImage newest_;
  bool fresh_ = false;
};

}  // namespace host
