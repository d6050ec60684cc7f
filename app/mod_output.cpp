#include "app/mod_output.h"

#include <algorithm>
#include <cmath>

#include "app/option_values.h"
#include "demo/demo_settings.h"
#include "music/gf1_tables.h"
#include "music/voice_stages.h"
#include "pc/gf1_volume.h"

namespace app {
namespace {

constexpr uint16_t kFullVolume = 64;
constexpr uint8_t kCentrePan = 7;  // the louder side of the centre is the left
constexpr uint16_t kChannelsInFull = 4;
// For the card's rounding, and for a resampler's ringing on a square's edges
// (up to about 9 %, 0.75 dB).
constexpr double kMarginDb = 1.0;

// A full-scale sample (-128 scaled to 32768) on a voice at full volume and
// the centre pan, on its louder side, as a share of full scale.
double CentreVoicePeak() {
  const uint16_t level =
      velmora::VolumeTable[velmora::Scaled(kFullVolume, velmora::kDemoMasterVolume)];
  const double gain = pc::Gf1LevelGain(static_cast<uint16_t>(level >> 4)) / 65536.0;
  return gain * pc::Gf1PanGain(kCentrePan, false) / 32768.0;
}

}  // namespace

void AddOutputOptions(CLI::App& app, ModOutputSettings& settings) {
  AddReadOption(
      app, "--gain", "a number of dB from -60 to 24",
      [&settings](const std::string& text) {
        const std::optional<double> db = ReadNumber(text, kMinGainDb, kMaxGainDb);
        if (db) settings.gainDb = *db;
        return db.has_value();
      },
      "Gain in dB before the card's clip (default: headroom for the module's channels)")
      ->type_name("DB");
  AddWholeNumberOption(app, "--stereo", settings.stereoPercent, 0, 100, "a percentage",
                       "Stereo separation: 0 mono, 100 the card's full width (default 70)")
      ->type_name("PERCENT");
  AddReadOption(
      app, "--rate", "a rate in Hz from 8000 to 192000, or 'card'",
      [&settings](const std::string& text) {
        if (text == "card") {
          settings.rateHz = 0;
          return true;
        }
        const std::optional<int64_t> hz = ReadWholeNumber(text, kMinRateHz, kMaxRateHz);
        if (hz) settings.rateHz = static_cast<uint32_t>(*hz);
        return hz.has_value();
      },
      "Output rate, resampled from the card's ('card': its own; default: the card's for "
      "--wav, the device's live)")
      ->type_name("HZ");
}

double DefaultGainDb(uint16_t channels) {
  const double inFull = std::min<uint16_t>(channels, kChannelsInFull);
  const double beyond = std::max<uint16_t>(channels, kChannelsInFull) / double{kChannelsInFull};
  const double peak = CentreVoicePeak() * inFull * std::sqrt(beyond);
  return -20.0 * std::log10(peak) - kMarginDb;
}

pc::Gf1OutputStage OutputStageFor(const ModOutputSettings& settings, uint16_t channels) {
  return pc::Gf1StageFor(settings.gainDb.value_or(DefaultGainDb(channels)),
                         settings.stereoPercent / 100.0);
}

uint32_t OutputRateHz(const ModOutputSettings& settings, uint32_t cardHz, uint32_t defaultHz) {
  if (!settings.rateHz) return defaultHz;
  return *settings.rateHz == 0 ? cardHz : *settings.rateHz;
}

OutputChain ChainTo(pc::AudioSink* inner, uint32_t rateHz, uint32_t cardHz) {
  OutputChain chain;
  chain.sink = inner;
  if (inner != nullptr && rateHz != cardHz) {
    chain.resampler = std::make_unique<host::ResampledSink>(inner, rateHz);
    chain.sink = chain.resampler.get();
  }
  return chain;
}

}  // namespace app
