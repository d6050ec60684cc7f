// The exit statuses of the three programs, as README.md documents them, and
// the one place a halt of the emulated PC becomes a status.
#pragma once

#include <cstdint>

namespace pc {
enum class HaltReason : uint8_t;  // pc/halt.h
}  // namespace pc

namespace app {

// The normal end; a window closed or Esc (a run the user ended) ends so too.
inline constexpr int kExitOk = 0;
// The demo found too little conventional memory; velmora-assets found a
// problem (check) or could not do what it was asked; a run failed on the way.
inline constexpr int kExitFailure = 1;
// A bad option, an input refused (an asset file or module that cannot be
// used), the scripted keys ran out, or no display for the window.
inline constexpr int kExitUsage = 2;
// --time-limit struck.
inline constexpr int kExitTimeLimit = 3;
// SIGINT (Ctrl+C) or SIGTERM stopped the run, as the time limit stops it: the
// shell's 128 + the signal's number, as if the signal had ended the program.
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitTerminated = 143;

// The status of a run the emulated PC halted (exit_status.cpp; velmora only).
int ExitStatusFor(pc::HaltReason reason);

}  // namespace app
