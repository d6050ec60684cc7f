// Records what the emulated PC shows and does, without a window: the frame
// log, the event log, a PNG per shown image, and the console text on stdout.
// It records all it gets: host/recording_start.h holds it back until a start scene.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_handle.h"
#include "pc/pc_host.h"

namespace host {

struct RecorderOptions {
  std::string frameLog;   // empty: none
  std::string eventLog;   // empty: none
  std::string framesDir;  // empty: no PNGs
  bool echoConsole = true;
};

class HeadlessRecorder : public pc::PcHost {
 public:
  // Throws std::runtime_error naming the file that cannot be written.
  explicit HeadlessRecorder(RecorderOptions options);
  ~HeadlessRecorder() override;

  [[nodiscard]] bool WantsImages() const override;
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

  // Ends the console's last line, so the shell's prompt starts on a line of its own.
  void EndConsoleLine();

 private:
  RecorderOptions options_;
  base::FileHandle frameLog_;
  base::FileHandle eventLog_;
  uint16_t scene_ = 0;  // the scene last started (0: none yet), for the frame log
  bool consoleLineOpen_ = false;
};

}  // namespace host
