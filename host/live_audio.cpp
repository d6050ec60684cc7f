#include "host/live_audio.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "host/quiet_stderr.h"
#include "host/sdl_audio_calls.h"

namespace host {
namespace {

// A signal handler can only reach a flag of static storage.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

std::unique_ptr<AudioOutput> OpenOutput(const std::string& program, uint32_t rateHz,
                                        bool& sdlAudio) {
  try {
    const QuietStderr quiet;
    sdlAudio = SdlAudio().InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio) throw std::runtime_error(SdlAudio().GetError());
    return std::make_unique<AudioOutput>(kDefaultLeadMicros, rateHz);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: no audio device (%s); playing silent, timed by the host clock\n",
                 program.c_str(), e.what());
    return nullptr;
  }
}

}  // namespace

LiveAudio::LiveAudio(const std::string& program, uint32_t wantedRateHz)
    : output_(OpenOutput(program, wantedRateHz, sdlAudio_)), clock_(output_.get(), nullptr) {
  interrupted = 0;
  std::signal(SIGINT, OnInterrupt);
}

LiveAudio::~LiveAudio() {
  std::signal(SIGINT, SIG_DFL);
  output_.reset();
  if (sdlAudio_) SdlAudio().QuitSubSystem(SDL_INIT_AUDIO);
}

bool LiveAudio::Interrupted() const { return interrupted != 0; }

void LiveAudio::SetPaused(bool paused) {
  if (output_) output_->SetPaused(paused);
  clock_.SetPaused(paused);
}

void LiveAudio::Drain() {
  if (!output_) return;
  // What is queued is about the lead; a little more lets the device's own buffer empty.
  SleepMicros(kDefaultLeadMicros + 50000);
}

}  // namespace host
