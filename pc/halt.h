// Ends a run from inside the emulated PC: the user closed the window, or the
// scripted answers ran out. The host catches it, restores the machine and exits.
#pragma once

#include <stdexcept>
#include <string>

namespace pc {

class MachineHalt : public std::runtime_error {
 public:
  MachineHalt(int exitCode, const std::string& message)
      : std::runtime_error(message), exitCode_(exitCode) {}
  int ExitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

}  // namespace pc
