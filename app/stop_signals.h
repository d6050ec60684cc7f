// SIGINT (Ctrl+C) and SIGTERM stop a run of velmora as --time-limit stops it:
// the handler only notes the signal, and the emulated PC, which looks at the
// note where it looks at the time limit, ends the run; the recordings are
// closed, the terminal restored, and the status says which signal it was.
#pragma once

#include <atomic>

namespace app {

// Installs the handlers (without SA_RESTART, so that a terminal's blocking
// read of a key returns) and ignores SIGPIPE, so that a reader that went away
// (ffmpeg, a closed pipe on stdout) is a failed write, not a dead program.
// Returns the note: 0 until a signal comes, then its number.
const std::atomic<int>& InstallStopSignals();

}  // namespace app
