/*
 * Builds the chain of outputs a run records into and closes them at the end. Frames and happenings
 * pass from the optional progress line to the RecordingStart, then to the video recorder (which
 * was handed the headless recorder) or straight to that recorder. Sound goes through the start to
 * the WAV writer, or to a tee that feeds both the WAV and the video. OpenRecordings must run
 * before the other methods, because Sound dereferences start, which OpenRecordings always sets.
 */
#include "app/recordings.h"

#include <unistd.h>

#include <exception>

#include "app/exit_status.h"
#include "app/fail.h"
#include "music/gf1_driver.h"
#include "pc/gf1_state.h"

namespace app {
namespace {

constexpr uint32_t kCardRateHz = pc::Gf1OutputRateHz(velmora::kPlayerVoices);  // 34,300 Hz

// Statuses after which the video is still made from what was shown.
bool KeepsVideo(int status) {
  // A time limit and the stop signals count as normal ends here, so a run cut short still gets its
  // video; any other status skips finishing it.
  return status == kExitOk || status == kExitTimeLimit || status == kExitInterrupted ||
         status == kExitTerminated;
}

}  // namespace

pc::PcHost* Recordings::Host() const {
  if (progress) return progress.get();
  return start.get();
}

pc::AudioSink* Recordings::Sound() const { return start->Sound(); }

void Recordings::Watch(pc::Pc& machine, const velmora::PlayerState& player) {
  // The callback holds the machine by reference, so the machine must outlive the recording start's
  // use of it.
  start->SetSoundCatchUp([&machine] { machine.FlushAudio(); });
  if (progress) progress->Watch(&player);
}

void Recordings::EndConsoleLine() {
  if (progress) progress->Erase();
  if (recorder) recorder->EndConsoleLine();
}

int Recordings::Finish(int status) {
  if (wav) {
    try {
      wav->Close();
    } catch (const std::exception& e) {
      Fail(e.what());
      // A failed WAV close only turns success into failure; an earlier error status is kept as it
      // was.
      status = status == kExitOk ? kExitFailure : status;
    }
  }
  if (video && KeepsVideo(status)) {
    try {
      video->Finish();
    } catch (const std::exception& e) {
      Fail(e.what());
      // A failed video always fails the run, whatever the status was before.
      status = kExitFailure;
    }
  }
  return status;
}

Recordings OpenRecordings(const Options& options) {
  Recordings r;
  const bool logs =
      !options.frameLog.empty() || !options.eventLog.empty() || !options.framesDir.empty();
  if (options.headless || logs) {
    const bool echoConsole = options.headless && !options.benchmark;
    r.recorder = std::make_unique<host::HeadlessRecorder>(
        host::RecorderOptions{options.frameLog, options.eventLog, options.framesDir, echoConsole});
  }
  if (!options.wav.empty()) r.wav = std::make_unique<host::WavWriter>(options.wav, kCardRateHz);
  pc::PcHost* host = r.recorder.get();
  pc::AudioSink* sound = r.wav.get();
  if (!options.video.empty()) {
    // The video is handed the recorder, which is null when none was made, as the host it passes
    // frames and happenings on to.
    r.video = std::make_unique<host::VideoRecorder>(options.video, kCardRateHz, r.recorder.get());
    r.sound = std::make_unique<host::TeeSink>(r.wav.get(), r.video->Sound());
    host = r.video.get();
    sound = r.sound.get();
  }
  r.start = std::make_unique<host::RecordingStart>(options.startScene, host, sound);
  const bool longWork =
      !options.video.empty() || !options.wav.empty() || !options.framesDir.empty();
  // The line is drawn only for headless runs that write something slow while stderr is a terminal,
  // so a piped or logged stderr gets no control sequences.
  if (options.headless && longWork && isatty(STDERR_FILENO)) {
    host::HeadlessRecorder* recorder = r.recorder.get();
    r.progress = std::make_unique<ProgressLine>(r.start.get(), [recorder] {
      // The same terminal: the line must not overwrite the question and its answer.
      if (recorder != nullptr && isatty(STDOUT_FILENO)) recorder->EndConsoleLine();
    });
  }
  return r;
}

}  // namespace app
