// velmora-mod's sound on its way out: the gain and stereo width set on the
// card's output stage (before its 16-bit clip, so that the gain buys real
// headroom), and the rate of the WAV or the live stream, resampled from the
// card's own.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>

#include "host/resampled_sink.h"
#include "pc/audio_sink.h"
#include "pc/gf1_output_stage.h"

namespace app {

// A comfortable width on headphones: the card's full width puts LRRL
// channels wholly in one ear; at 70 % each ear hears every channel a little.
inline constexpr uint32_t kDefaultStereoPercent = 70;
inline constexpr double kMinGainDb = -60;
inline constexpr double kMaxGainDb = 24;
inline constexpr uint32_t kMinRateHz = 8000;
inline constexpr uint32_t kMaxRateHz = 192000;

struct ModOutputSettings {
  std::optional<double> gainDb;  // none: DefaultGainDb
  uint32_t stereoPercent = kDefaultStereoPercent;
  // 0: the card's own rate; none: the card's for a WAV, the device's live.
  std::optional<uint32_t> rateHz;
};

// Declares --gain, --stereo and --rate into `settings`.
void AddOutputOptions(CLI::App& app, ModOutputSettings& settings);

// The gain that keeps `channels` voices at full volume and full scale, at
// the pan law's centre, from passing full scale together: every channel up
// to four counts in full, beyond four 3 dB more per doubling (many channels
// seldom peak together), less 1 dB for rounding and a resampler's ringing.
// About -7.2 dB for four channels.
double DefaultGainDb(uint16_t channels);

// The card's output stage for the settings and the module's channel count.
pc::Gf1OutputStage OutputStageFor(const ModOutputSettings& settings, uint16_t channels);

// The rate the stream leaves at: the setting's, the card's (`cardHz`) for 0,
// or `defaultHz` (the card's for a WAV, the device's live) when none is set.
uint32_t OutputRateHz(const ModOutputSettings& settings, uint32_t cardHz, uint32_t defaultHz);

// The sink the card's output goes to: `inner` itself when it takes the
// card's rate, else a resampler in front of it (flush it at the end).
struct OutputChain {
  std::unique_ptr<host::ResampledSink> resampler;
  pc::AudioSink* sink = nullptr;
  void Flush() {
    if (resampler) resampler->Flush();
  }
};
OutputChain ChainTo(pc::AudioSink* inner, uint32_t rateHz, uint32_t cardHz);

}  // namespace app
