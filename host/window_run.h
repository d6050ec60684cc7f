// The real-time run: the window on the main thread, the demo on a thread of
// its own, sound through the audio device. Knows nothing of the demo: the
// caller hands over a routine that builds the PC, attaches it and runs.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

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

using WindowDemo = std::function<void(WindowSession&)>;

// No window can be opened (no display, or only a driver that draws nowhere);
// what() says why.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class WindowRunEnd {
  Finished,  // the demo's routine returned
  Failed,    // it threw, or the window failed: one line on stderr says what
};

// Runs the demo's routine on a thread of its own while the window shows it.
// Throws NoDisplay, before the routine starts, when no window can be opened.
WindowRunEnd RunInWindow(const WindowRunOptions& options, const WindowDemo& demo);

}  // namespace host
