// Ends a run from inside the emulated PC: the scripted keys ran out, the time
// limit struck, the user stopped it, or a signal asked the process to stop. The program above
// catches it, restores the machine and decides what the reason means to it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pc {

enum class HaltReason : uint8_t {
  KeysRanOut,     // the program waits for a key no script will give
  TimeLimit,      // PcConfig::timeLimit of emulated time has passed
  StoppedByUser,  // the window was closed, or Esc
  Interrupted,    // SIGINT (Ctrl+C) came: PcConfig::stopSignal
  Terminated,     // SIGTERM came
};

class MachineHalt : public std::runtime_error {
 public:
  MachineHalt(HaltReason reason, const std::string& message)
      : std::runtime_error(message), reason_(reason) {}
  [[nodiscard]] HaltReason Reason() const { return reason_; }

 private:
  HaltReason reason_;
};

}  // namespace pc
