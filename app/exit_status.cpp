#include "app/exit_status.h"

#include "pc/halt.h"

namespace app {

int ExitStatusFor(pc::HaltReason reason) {
  switch (reason) {
    case pc::HaltReason::KeysRanOut: return kExitUsage;
    case pc::HaltReason::TimeLimit: return kExitTimeLimit;
    case pc::HaltReason::StoppedByUser: return kExitOk;
  }
  return kExitFailure;
}

}  // namespace app
