#include "app/recordings.h"

#include <exception>

#include "app/exit_status.h"
#include "app/fail.h"
#include "music/gf1_driver.h"
#include "pc/gf1_state.h"

namespace app {
namespace {

constexpr uint32_t kCardRateHz = pc::Gf1OutputRateHz(velmora::kPlayerVoices);  // 34,300 Hz

}  // namespace

pc::PcHost* Recordings::Host() const {
  if (video) return video.get();
  return recorder.get();
}

pc::AudioSink* Recordings::Sound() const {
  if (sound) return sound.get();
  return wav.get();
}

void Recordings::EndConsoleLine() {
  if (recorder) recorder->EndConsoleLine();
}

int Recordings::Finish(int status) {
  if (wav) {
    try {
      wav->Close();
    } catch (const std::exception& e) {
      Fail(e.what());
      status = status == kExitOk ? kExitFailure : status;
    }
  }
  // A time-limited run keeps what it showed.
  if (video && (status == kExitOk || status == kExitTimeLimit)) {
    try {
      video->Finish();
    } catch (const std::exception& e) {
      Fail(e.what());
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
    r.recorder = std::make_unique<host::HeadlessRecorder>(host::RecorderOptions{
        options.frameLog, options.eventLog, options.framesDir, options.startScene, echoConsole});
  }
  if (!options.wav.empty()) r.wav = std::make_unique<host::WavWriter>(options.wav, kCardRateHz);
  if (!options.video.empty()) {
    r.video = std::make_unique<host::VideoRecorder>(options.video, kCardRateHz, r.recorder.get());
    r.sound = std::make_unique<host::TeeSink>(r.wav.get(), r.video->Sound());
  }
  return r;
}

}  // namespace app
