// What a run of velmora records, headless or beside the window: the frame and
// event logs with the PNG frames (and, headless, the console on stdout), the
// WAV and the video, all from the same moment (the start, or the start scene's
// start), and on a terminal a line saying how far a headless recording is.
#pragma once

#include <memory>

#include "app/options.h"
#include "app/progress_line.h"
#include "host/headless_recorder.h"
#include "host/recording_start.h"
#include "host/tee_sink.h"
#include "host/video_recorder.h"
#include "host/wav_writer.h"
#include "music/player.h"
#include "pc/audio_sink.h"
#include "pc/pc.h"
#include "pc/pc_host.h"

namespace app {

struct Recordings {
  std::unique_ptr<host::HeadlessRecorder> recorder;  // headless, or any log or frames asked for
  std::unique_ptr<host::WavWriter> wav;
  std::unique_ptr<host::VideoRecorder> video;
  std::unique_ptr<host::TeeSink> sound;         // the card's output to the WAV and the video
  std::unique_ptr<host::RecordingStart> start;  // holds everything back until the start scene
  std::unique_ptr<ProgressLine> progress;       // headless, recording, stderr a terminal

  // Where the PC's retraces and happenings go: to the start, then the video
  // (which passes them on) or the recorder.
  [[nodiscard]] pc::PcHost* Host() const;
  // Where the card's output goes; null when nothing records it.
  [[nodiscard]] pc::AudioSink* Sound() const;
  // The machine whose sound is cut at the start scene and the player whose
  // position the progress line shows; before the run.
  void Watch(pc::Pc& machine, const velmora::PlayerState& player);
  // Ends the console's last line (headless: the shell's prompt starts on a
  // line of its own) and takes the progress line away.
  void EndConsoleLine();
  // Closes the WAV and finishes the video (also after --time-limit or a stop
  // signal: a stopped run keeps what it showed); a failure there fails the
  // run. Returns the run's status from here on.
  int Finish(int status);
};

// Opens what the options ask for; throws std::runtime_error, with a one-line
// message naming the file, when one cannot be written. A headless run always
// has the recorder: it prints the console (unless benchmarking).
Recordings OpenRecordings(const Options& options);

}  // namespace app
