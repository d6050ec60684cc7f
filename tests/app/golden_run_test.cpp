// A headless run of the default asset file must give, bit for bit, the frame
// log, event log and WAV recorded in golden_run.txt: the guard for speed-ups,
// which may change how fast the show is made but never what it shows or plays.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

const char* const kRegenerate =
    "if the show was changed on purpose, run scripts/update-golden.sh and commit "
    "tests/app/golden_run.txt with the change";

std::map<std::string, std::string> ReadGolden(const std::filesystem::path& path) {
  std::map<std::string, std::string> fields;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

std::string Crc32Hex(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char text[9];
  std::snprintf(text, sizeof text, "%08lX", crc);
  return text;
}

size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1u : 0u;
  return lines;
}

TEST(GoldenRun, HeadlessRunOfTheDefaultAssetFileIsUnchanged) {
  const std::filesystem::path assets = std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe";
  if (!std::filesystem::exists(assets)) GTEST_SKIP() << "no asset file in the build";
  const auto golden =
      ReadGolden(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/app/golden_run.txt");
  ASSERT_EQ(golden.size(), 6u) << "tests/app/golden_run.txt is missing or incomplete";

  // The golden CRCs belong to one asset file: another one says the content
  // changed, not the code.
  ASSERT_EQ(Crc32Hex(ReadWholeFile(assets)), golden.at("assets"))
      << "the asset file differs from the one the golden run was recorded from; " << kRegenerate;

  const ScratchDir dir("golden_run");
  const ProgramRun run =
      RunProgram(std::string(VELMORA_EXE) + " --assets " + assets.string() +
                 " --headless --time-limit 900 --answers Y2 --frame-log " + (dir / "frames.log") +
                 " --event-log " + (dir / "events.log") + " --wav " + (dir / "sound.wav"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string frameLog = ReadWholeFile(dir / "frames.log");
  const std::string eventLog = ReadWholeFile(dir / "events.log");
  const std::string wav = ReadWholeFile(dir / "sound.wav");

  EXPECT_EQ(std::to_string(LineCount(frameLog)), golden.at("frames")) << kRegenerate;
  EXPECT_EQ(std::to_string(wav.size()), golden.at("wav_bytes")) << kRegenerate;
  EXPECT_EQ(Crc32Hex(frameLog), golden.at("frame_log")) << "a shown image changed; " << kRegenerate;
  EXPECT_EQ(Crc32Hex(eventLog), golden.at("event_log")) << "an event moved; " << kRegenerate;
  EXPECT_EQ(Crc32Hex(wav), golden.at("wav")) << "the sound changed; " << kRegenerate;
}

}  // namespace
}  // namespace velmora::testing
