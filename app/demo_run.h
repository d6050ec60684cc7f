// A run of the demo on the emulated PC: headless on the virtual clock, or in
// the window in real time. Both wire the PC, the recordings and the end of
// the run the same way; each adds only where its keys and its time come from.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

// No window and no audio device; the keys come from --answers or the terminal.
int RunHeadless(const Options& options, const std::string& assetPath);

// The window: real time, picture and sound; the keys are typed in the window
// unless --answers gives them.
int RunWindowed(const Options& options, const std::string& assetPath);

}  // namespace app
