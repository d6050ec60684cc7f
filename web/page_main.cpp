// The page's side of the web host: the demo, or a module on the player alone,
// on the emulated PC in real time. The page's script (site/velmora.js) owns
// the clock (the audio device's, once sound runs), the keys, the canvas and
// the sound; this file asks it for time and keys and hands it images and
// samples. Without threads, waiting is an asynchronous sleep (ASYNCIFY) that
// lets the browser draw and play meanwhile.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "demo/asset_file_check.h"
#include "demo/demo_settings.h"
#include "music/module_check.h"
#include "music/module_conversion.h"
#include "music/module_loader.h"
#include "music/module_signature.h"
#include "music/player.h"
#include "music/standalone_player.h"
#include "pc/gf1_state.h"
#include "pc/halt.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"
#include "services/service_state.h"
#include "web/file_recorder.h"
#include "web/show_run.h"

namespace {

// clang-format off
// Emulated time the page allows, in microseconds: its clock plus the lead
// that keeps sound queued ahead of the device.
EM_JS(double, PageAllowedMicros, (), { return Module.velmora.allowedMicros(); });
// The next key the page took (character code | 256 when it went down), or -1.
EM_JS(int, PageTakeKey, (), { return Module.velmora.takeKey(); });
// Whether the user asked the run to end (Esc, another file dropped).
EM_JS(int, PageStopAsked, (), { return Module.velmora.stopAsked() ? 1 : 0; });
EM_JS(void, PageImage, (double at, int width, int height, const uint8_t* pixels,
                        const uint8_t* palette), {
  Module.velmora.image(at, width, height, pixels, palette);
});
EM_JS(void, PageSound, (const int16_t* stereo, int frames), {
  Module.velmora.sound(stereo, frames);
});
EM_JS(void, PageConsole, (const char* text, int length), {
  Module.velmora.console(UTF8ToString(text, length));
});
EM_JS(void, PageSay, (const char* text), { Module.velmora.say(UTF8ToString(text)); });
EM_JS(void, PagePosition, (int order, int songLength, int row, int ms), {
  Module.velmora.position(order, songLength, row, ms);
});
// clang-format on

void StopIfAsked() {
  if (PageStopAsked() != 0) throw pc::MachineHalt(pc::HaltReason::StoppedByUser, "stopped");
}

// The page's keys to the PC, as they come. Taken where the PC waits, before
// it decides how far to run: it then stops at each key, so that the program
// reads every code even when it lags behind real time (a key pressed in the
// middle of a long catch-up would have its release land before it was read).
void TakeKeys(pc::Pc& machine) {
  for (int key = PageTakeKey(); key >= 0; key = PageTakeKey()) {
    if (const auto code = pc::MakeCodeFor(static_cast<char>(key & 0xFF))) {
      machine.PressKey((key & 0x100) != 0 ? *code : pc::BreakCode(*code));
    }
  }
}

// Real time from the page's clock. It never steps back; waiting sleeps, so
// the browser runs its own work (drawing, sound, events) in the meantime.
class PageClock final : public pc::TimeSource {
 public:
  void Attach(pc::Pc& machine) { machine_ = &machine; }
  pc::Ticks Now() override {
    const auto micros = static_cast<uint64_t>(std::max(0.0, PageAllowedMicros()));
    last_ = std::max(last_, pc::MicrosToTicks(micros));
    return last_;
  }
  void WaitUntil(pc::Ticks t) override {
    // A program that never waits long still lets the page breathe now and then.
    if (const double now = emscripten_get_now(); now - lastYield_ > 30) Sleep(0);
    while (Now() < t) {
      const double ms = static_cast<double>(pc::TicksToMicros(t - last_)) / 1000.0;
      Sleep(static_cast<unsigned>(std::clamp(ms, 1.0, 10.0)));
    }
    if (machine_ != nullptr) TakeKeys(*machine_);
  }

 private:
  void Sleep(unsigned ms) {
    emscripten_sleep(ms);
    lastYield_ = emscripten_get_now();
    StopIfAsked();
  }

  pc::Pc* machine_ = nullptr;
  pc::Ticks last_ = 0;
  double lastYield_ = 0;
};

// Shown images to the canvas.
class PageHost final : public pc::PcHost {
 public:
  bool WantsImages() const override { return true; }
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override {
    (void)frame;
    if (image != nullptr) {
      PageImage(static_cast<double>(pc::TicksToMicros(at)), image->width, image->height,
                image->pixels.data(), image->palette.data());
    }
    StopIfAsked();
  }
  void Console(std::string_view text) override {
    PageConsole(text.data(), static_cast<int>(text.size()));
  }
};

// The card's samples to the page, at one rate (the card's rate with `voices`).
class PageSoundSink final : public pc::AudioSink {
 public:
  explicit PageSoundSink(uint32_t rateHz) : hold_(rateHz) {}
  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override {
    size_t count = 0;
    const int16_t* out = hold_.Convert(stereo, frames, rateHz, count);
    if (count > 0) PageSound(out, static_cast<int>(count));
  }

 private:
  pc::RateHold hold_;
};

uint32_t ModuleRateHz(uint16_t channels) {
  return pc::Gf1OutputRateHz(std::max<uint32_t>(velmora::kPlayerVoices, channels));
}

// Where the module player is, for the page's position line ten times a
// second of replay ticks (the player's clock: 1000 a second), and whether the
// song has played once through: velmora-mod's rule, the position going back
// or the same position starting again at another row than the next.
struct PositionWatch {
  const velmora::PlayerState* player = nullptr;
  uint32_t ms = 0;
  uint32_t rowSteps = 0;
  uint16_t lastOrder = 0;
  uint16_t lastRow = 0;
  bool done = false;

  static void Hook(void* context) { static_cast<PositionWatch*>(context)->Tick(); }

  void Tick() {
    if (done) return;
    ++ms;
    const velmora::ReplayTiming& t = player->timing;
    if (t.rowSteps != rowSteps) {
      rowSteps = t.rowSteps;
      const bool wraps =
          rowSteps != 1 && (t.playingOrder < lastOrder ||
                            (t.playingOrder == lastOrder && t.playingRow != lastRow + 1u));
      if (wraps) {
        done = true;
        return;
      }
      lastOrder = t.playingOrder;
      lastRow = t.playingRow;
    }
    if (ms % 100 == 0) {
      PagePosition(lastOrder, player->module.SongLength, lastRow, static_cast<int>(ms));
    }
  }
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

extern "C" {

// Runs the show on the asset file at `path` (in the page's memory files);
// `name` is how messages call it. Returns the exit status velmora would.
EMSCRIPTEN_KEEPALIVE int velmora_run_show(const char* path, const char* name) {
  if (const std::string problem = velmora::CheckAssetFileForShow(path); !problem.empty()) {
    const std::string shown(problem.starts_with(path) ? name + problem.substr(std::strlen(path))
                                                      : problem);
    PageSay(shown.c_str());
    return web::kExitUsage;
  }
  PageClock clock;
  pc::PcConfig config;
  config.files["VELMORA.EXE"] = path;
  config.realTime = &clock;
  pc::Pc machine(config);
  clock.Attach(machine);
  PageHost host;
  PageSoundSink sound(web::CardRateHz());
  machine.SetHost(&host);
  machine.SetAudioSink(&sound);
  return web::RunShow(machine, [](const std::string& line) { PageSay(line.c_str()); });
}

// Plays the module at `path` on the emulated card until it has played once
// through or the page stops it, as velmora-mod does; a module it cannot play gets velmora-mod's
// one line (naming `name`) and status 2.
EMSCRIPTEN_KEEPALIVE int velmora_play_module(const char* path, const char* name) {
  const std::vector<uint8_t> file = ReadAll(path);
  auto format = velmora::RecogniseOrRefuse(file, file.size(), std::nullopt, name);
  if (const auto* line = std::get_if<std::string>(&format)) {
    PageSay(line->c_str());
    return web::kExitUsage;
  }
  const uint16_t count = std::get<velmora::ModuleFormat>(format).channels;
  auto laidOut = velmora::LayOutForPlayer(file, std::get<velmora::ModuleFormat>(format), name);
  if (const auto* line = std::get_if<std::string>(&laidOut)) {
    PageSay(line->c_str());
    return web::kExitUsage;
  }
  PageClock clock;
  pc::PcConfig config;
  config.fileBytes["MODULE.MOD"] = std::get<std::vector<uint8_t>>(std::move(laidOut));
  config.realTime = &clock;
  pc::Pc machine(config);
  PageSoundSink sound(ModuleRateHz(count));
  machine.SetAudioSink(&sound);
  velmora::ServiceState services = velmora::ServicesFor(machine);
  auto player = std::make_unique<velmora::PlayerState>();
  PositionWatch watch{player.get()};
  velmora::StandalonePlayerSettings settings;
  settings.channels = count;
  settings.masterVolume = velmora::kDemoMasterVolume;
  settings.fileName = "module.mod";
  settings.tickHook = &PositionWatch::Hook;
  settings.tickHookContext = &watch;
  if (!velmora::StartStandalonePlayer(machine, services, *player, settings)) {
    PageSay(velmora::LoadProblemLine(*player, name, 0).c_str());
    return web::kExitUsage;
  }
  try {
    while (!watch.done) {
      machine.Idle();
      StopIfAsked();
    }
  } catch (const pc::MachineHalt&) {
    // The page stopped it.
  }
  machine.FlushAudio();
  velmora::PlayerStop(machine, *player);
  if (watch.done) PageSay((std::string(name) + ": played once through").c_str());
  return web::kExitOk;
}

// The rate of the samples the page gets for a module of `channels`.
EMSCRIPTEN_KEEPALIVE int velmora_module_rate(const char* path) {
  const std::vector<uint8_t> file = ReadAll(path);
  const auto format = velmora::RecogniseModule(file, file.size(), std::nullopt);
  const auto* recognised = std::get_if<velmora::ModuleFormat>(&format);
  return static_cast<int>(recognised != nullptr ? ModuleRateHz(recognised->channels)
                                                : web::CardRateHz());
}

EMSCRIPTEN_KEEPALIVE int velmora_show_rate() { return static_cast<int>(web::CardRateHz()); }

}  // extern "C"
