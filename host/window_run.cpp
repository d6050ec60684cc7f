#include "host/window_run.h"

#include <SDL.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/audio_output.h"
#include "host/image_mailbox.h"
#include "host/image_png.h"
#include "host/live_controls.h"
#include "host/live_keys.h"
#include "host/master_clock.h"
#include "host/quiet_stderr.h"
#include "host/sdl_view.h"
#include "host/stop_request.h"
#include "host/tee_sink.h"
#include "host/window_events.h"
#include "host/window_host.h"

namespace host {
namespace {

// SDL falls back to drivers that draw nowhere when there is no display; they
// count only when asked for by name.
bool DrawsNowhere(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool byName = asked != nullptr && std::strcmp(asked, driver) == 0;
  return !byName && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool InitVideo() {
  const QuietStderr quiet;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && DrawsNowhere(driver)) {
    SDL_SetError("only SDL's %s video driver answered", driver);
    return false;
  }
  return true;
}

// SDL's subsystems for the length of a run.
class SdlVideo {
 public:
  SdlVideo() : ok_(InitVideo()) {}
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  [[nodiscard]] bool Ok() const { return ok_; }

 private:
  bool ok_;
};

std::unique_ptr<AudioOutput> OpenAudio() {
  try {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
    return std::make_unique<AudioOutput>();
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "velmora: no audio device (%s); the run goes on silent, timed by the host clock\n",
                 e.what());
    return nullptr;
  }
}

// Screenshots go to the current folder, numbered, never over an older one.
std::string NextShotName() {
  for (uint32_t n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "velmora-shot-%03u.png", n);
    if (!std::filesystem::exists(name)) return name;
  }
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class Session final : public WindowSession {
 public:
  Session(WindowLinks links, uint16_t startScene)
      : links_(std::move(links)), startScene_(startScene) {}

  void Attach(pc::Pc& machine, pc::PcHost* recorder, pc::AudioSink* wav) override {
    host_.emplace(links_, startScene_, recorder);
    tee_.emplace(links_.audio, wav);
    machine.SetAudioSink(&*tee_);
    host_->Attach(machine);
  }
  [[nodiscard]] const WindowHost* Host() const { return host_ ? &*host_ : nullptr; }

 private:
  WindowLinks links_;
  uint16_t startScene_;
  std::optional<WindowHost> host_;
  std::optional<TeeSink> tee_;
};

// What the window's thread does until the demo's thread is done.
struct ShowLoop {
  SdlView& view;
  ImageMailbox& mailbox;
  LiveKeys& keys;
  StopRequest& stop;
  MasterClock& clock;
  AudioOutput* audio;  // null: no audio device
  const std::atomic<bool>& demoDone;
  std::atomic<bool>& wakePending;
  uint32_t wakeEvent;
  uint64_t shown = 0;
  LiveControls controls;

  void Run() {
    const uint64_t period = 1000000u / static_cast<uint64_t>(view.RefreshHz());
    pc::ShownImage image;
    bool dirty = false;
    uint64_t lastPresent = 0;
    while (!demoDone.load()) {
      WindowActions actions;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, 100) != 0) {
        do {
          if (event.type == wakeEvent) wakePending.store(false);
          HandleWindowEvent(event, actions);
        } while (SDL_PollEvent(&event) != 0);
      }
      if (actions.stop) stop.Request();
      if (!actions.keyCodes.empty()) keys.Push(actions.keyCodes);
      if (actions.toggleFullscreen) view.ToggleFullscreen();
      if (ApplyControls(actions, controls)) Control();
      if (mailbox.TakeNewest(image)) {
        view.Show(image);
        ++shown;
        dirty = true;
      }
      if (actions.saveImage) SaveImage(image);
      dirty = dirty || actions.redraw || actions.toggleFullscreen || actions.saveWindow;
      if (!dirty || !view.HasImage()) continue;
      view.Draw();
      if (actions.saveWindow) SaveWindow();
      view.Present();
      dirty = false;
      // Without vsync a present returns at once: keep to the display's rate anyway.
      const uint64_t now = SteadyMicros();
      if (now - lastPresent < period) SleepMicros(period - (now - lastPresent));
      lastPresent = SteadyMicros();
    }
  }

  // Pausing stops the clock before the device; going on starts the device
  // first: either way the clock never counts time the device did not play.
  void Control() {
    if (controls.paused) clock.SetPaused(true);
    if (audio != nullptr) {
      audio->SetLevel(HeardLevel(controls));
      audio->SetPaused(controls.paused);
    }
    if (!controls.paused) clock.SetPaused(false);
    view.SetTitle(WindowTitle(controls));
  }

  // The demo's own image, as --frames writes it.
  void SaveImage(const pc::ShownImage& image) {
    const std::string name = NextShotName();
    if (image.width == 0) {
      Said(name + ": nothing shown yet");
      return;
    }
    try {
      WriteImagePng(name, image);
      Saved(name, "the demo's " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                      " image");
    } catch (const std::runtime_error& error) {
      Said(error.what());
    }
  }

  void SaveWindow() {
    const std::string name = NextShotName();
    const std::string error = view.SaveShot(name);
    if (error.empty()) {
      Saved(name, "what the window shows");
    } else {
      Said(error);
    }
  }

  static void Saved(const std::string& name, const std::string& what) {
    std::fprintf(stderr, "velmora: saved %s (%s)\n", name.c_str(), what.c_str());
  }
  static void Said(const std::string& problem) {
    std::fprintf(stderr, "velmora: screenshot failed: %s\n", problem.c_str());
  }
};

void PrintFigures(double wallSeconds, double cpuSeconds, const WindowHost* host, uint64_t shown,
                  const AudioOutput* audio, const SdlView& view) {
  const double emulated =
      host != nullptr ? static_cast<double>(host->LiveTicks()) / pc::kPitHz : 0.0;
  std::fprintf(stderr,
               "velmora: figures: %.1f s, cpu %.1f%% of one core; emulated %.1f s in real time; "
               "renderer %s%s; retraces %llu, new images %llu, frames shown %llu",
               wallSeconds, 100.0 * cpuSeconds / wallSeconds, emulated, view.RendererName(),
               view.HasVsync() ? " with vsync" : "",
               static_cast<unsigned long long>(host != nullptr ? host->RetracesShown() : 0),
               static_cast<unsigned long long>(host != nullptr ? host->ImagesPosted() : 0),
               static_cast<unsigned long long>(shown));
  if (audio != nullptr) {
    const AudioFigures f = audio->Figures();
    std::fprintf(
        stderr,
        "; audio %u Hz, buffer %u frames, underruns %llu, dropped %llu frames, cut %llu frames, "
        "latency %.1f ms (queued mean %.1f ms, least %.1f ms)",
        f.deviceRateHz, f.deviceBufferFrames, static_cast<unsigned long long>(f.underruns),
        static_cast<unsigned long long>(f.droppedFrames),
        static_cast<unsigned long long>(f.cutFrames), f.LatencyMs(), f.meanQueuedMs, f.minQueuedMs);
  }
  std::fprintf(stderr, "\n");
}

}  // namespace

WindowRunEnd RunInWindow(const WindowRunOptions& options, const WindowDemo& demo) {
  SdlVideo video;
  if (!video.Ok()) throw NoDisplay(SDL_GetError());
  std::optional<SdlView> view;
  try {
    view.emplace(ViewSettings{options.scale, options.fullscreen});
  } catch (const std::exception& e) {
    throw NoDisplay(e.what());
  }
  const uint64_t startMicros = SteadyMicros();
  const double startCpu = CpuSeconds();
  std::unique_ptr<AudioOutput> audio = OpenAudio();

  ImageMailbox mailbox;
  LiveKeys keys;
  StopRequest stop;
  MasterClock clock(audio.get(), &stop);
  std::atomic<bool> demoDone{false};
  std::atomic<bool> wakePending{false};
  const uint32_t wakeEvent = SDL_RegisterEvents(1);
  const auto wake = [&wakePending, wakeEvent] {
    if (wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  };
  Session session(WindowLinks{mailbox, keys, stop, clock, audio.get(), wake}, options.startScene);

  bool demoFailed = false;
  std::thread worker([&] {
    try {
      demo(session);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velmora: %s\n", e.what());
      demoFailed = true;
    }
    demoDone.store(true);
    wakePending.store(false);
    wake();
  });
  ShowLoop loop{*view,    mailbox,     keys,      stop, clock, audio.get(),
                demoDone, wakePending, wakeEvent, 0,    {}};
  bool windowFailed = false;
  try {
    loop.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora: %s\n", e.what());
    windowFailed = true;
    stop.Request();  // the demo's thread ends its run at its next retrace or wait
  }
  worker.join();
  if (audio) audio->Halt();
  if (options.figures) {
    PrintFigures(static_cast<double>(SteadyMicros() - startMicros) / 1e6, CpuSeconds() - startCpu,
                 session.Host(), loop.shown, audio.get(), *view);
  }
  return demoFailed || windowFailed ? WindowRunEnd::Failed : WindowRunEnd::Finished;
}

}  // namespace host
