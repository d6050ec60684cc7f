// What a run of velmora records, headless or beside the window: the frame and
// event logs with the PNG frames (and, headless, the console on stdout), the
// WAV and the video.
#pragma once

#include <memory>

#include "app/options.h"
#include "host/headless_recorder.h"
#include "host/tee_sink.h"
#include "host/video_recorder.h"
#include "host/wav_writer.h"
#include "pc/audio_sink.h"
#include "pc/pc_host.h"

namespace app {

struct Recordings {
  std::unique_ptr<host::HeadlessRecorder> recorder;  // headless, or any log or frames asked for
  std::unique_ptr<host::WavWriter> wav;
  std::unique_ptr<host::VideoRecorder> video;
  std::unique_ptr<host::TeeSink> sound;  // the card's output to the WAV and the video

  // Where the PC's retraces and happenings go (the video passes them on to
  // the recorder); null when nothing records them.
  [[nodiscard]] pc::PcHost* Host() const;
  // Where the card's output goes; null when nothing records it.
  [[nodiscard]] pc::AudioSink* Sound() const;
  // Ends the console's last line (headless: the shell's prompt starts on a line of its own).
  void EndConsoleLine();
  // Closes the WAV and finishes the video; a failure there fails the run.
  // Returns the run's status from here on.
  int Finish(int status);
};

// Opens what the options ask for; throws std::runtime_error, with a one-line
// message naming the file, when one cannot be written. A headless run always
// has the recorder: it prints the console (unless benchmarking).
Recordings OpenRecordings(const Options& options);

}  // namespace app
