// A run of the demo on the emulated PC: headless on the virtual clock, or in
// the window in real time. Both wire the PC, the recordings and the end of
// the run the same way; each adds only where its keys and its time come from.
#pragma once

#include <atomic>
#include <string>

#include "app/options.h"

namespace app {

// `stopSignal` (may be null) is the note of app/stop_signals.h: a signal there
// stops the run as the time limit does.

// No window and no audio device; the keys come from --answers or the terminal.
int RunHeadless(const Options& options, const std::string& assetPath,
                const std::atomic<int>* stopSignal);

// The window: real time, picture and sound; the keys are typed in the window
// unless --answers gives them.
int RunWindowed(const Options& options, const std::string& assetPath,
                const std::atomic<int>* stopSignal);

}  // namespace app
