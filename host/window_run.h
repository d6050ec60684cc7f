// The real-time run: the window on the main thread, the demo on a thread of
// its own, sound through the audio device. Knows nothing of the demo: the
// caller hands over a routine that builds the PC, attaches it and runs.
#pragma once

#include <cstdint>
#include <functional>

#include "host/view_scaling.h"
#include "pc/audio_sink.h"
#include "pc/pc.h"

namespace host {

struct WindowRunOptions {
  ScaleMode scale = ScaleMode::Sharp;
  bool fullscreen = false;
  uint16_t startScene = 0;  // skip ahead to this scene on the virtual clock (0: none)
  bool figures = false;     // print the run's figures at the end
};

// What the demo's thread gets to wire its PC to the window.
class WindowSession {
 public:
  virtual ~WindowSession() = default;
  // The window shows the PC, its keys reach port 60h, the card plays through
  // the audio device and emulated time follows it. `recorder` (may be null)
  // also gets every retrace and happening; `wav` (may be null) the sound.
  virtual void Attach(pc::Pc& machine, pc::PcHost* recorder, pc::AudioSink* wav) = 0;
};

using WindowDemo = std::function<int(WindowSession&)>;

inline constexpr int kExitNoDisplay = 2;

// Returns the demo routine's status; kExitNoDisplay, with one line on
// stderr, when no window can be opened.
int RunInWindow(const WindowRunOptions& options, const WindowDemo& demo);

}  // namespace host
