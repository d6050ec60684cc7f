#include "app/exit_status.h"

#include "pc/halt.h"

namespace app {

int ExitStatusFor(pc::HaltReason reason) {
  switch (reason) {
    case pc::HaltReason::KeysRanOut: return kExitUsage;
    case pc::HaltReason::TimeLimit: return kExitTimeLimit;
    case pc::HaltReason::StoppedByUser: return kExitOk;
    case pc::HaltReason::Interrupted: return kExitInterrupted;
    case pc::HaltReason::Terminated: return kExitTerminated;
  }
  return kExitFailure;
}

}  // namespace app
