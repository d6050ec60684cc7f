#include "app/mod_info.h"

#include <string>

#include "music/module_check.h"

namespace app {
namespace {

constexpr size_t kTitleBytes = 20;
constexpr size_t kSampleNameBytes = 22;

// Text stored in a fixed field: up to the first NUL, unprintable bytes as
// '.', trailing spaces dropped.
std::string FieldText(std::span<const uint8_t> bytes, size_t offset, size_t length) {
  std::string text;
  for (size_t i = offset; i < offset + length && bytes[i] != 0; ++i) {
    text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Duration(uint32_t ms) {
  if (ms == 0) return "more than an hour (the song does not come back round)";
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60'000u, ms / 1000u % 60u, ms % 1000u);
  return text;
}

}  // namespace

void PrintModuleInfo(std::FILE* out, const velmora::ModuleFormat& format,
                     std::span<const uint8_t> module, uint32_t songMs) {
  const auto header = module.first<velmora::kModuleHeaderSize>();
  const velmora::ModuleLayout layout = velmora::LayoutOf(header, format.channels);
  std::fprintf(out, "title     %s\n", FieldText(module, 0, kTitleBytes).c_str());
  std::fprintf(out, "format    %s\n", format.name.c_str());
  std::fprintf(out, "channels  %u\n", format.channels);
  const uint8_t songLength = header[velmora::kSongLengthOffset];
  std::fprintf(out, "song      %u position%s, restart at %u\n", songLength,
               songLength == 1 ? "" : "s", header[velmora::kRestartOffset]);
  std::fprintf(out, "patterns  %u\n", layout.patternCount);
  // Every sample with a name or a sound: the names often carry the author's text.
  for (size_t i = 0; i < velmora::kSampleCount; ++i) {
    const uint32_t at = velmora::SampleHeaderOffset(i);
    const std::string name = FieldText(module, at, kSampleNameBytes);
    const uint32_t length = 2u * velmora::ReadBe16(module, at + velmora::kSampleLengthField);
    if (name.empty() && length == 0) continue;
    if (length == 0) {  // a name only
      std::fprintf(out, "sample %2zu %s\n", i + 1, name.c_str());
      continue;
    }
    std::fprintf(out, "sample %2zu %-22s %6u bytes, volume %2u, finetune %2u", i + 1, name.c_str(),
                 length, module[at + velmora::kSampleVolumeField],
                 module[at + velmora::kSampleFinetuneField] & 0x0Fu);
    const uint32_t loopLength =
        2u * velmora::ReadBe16(module, at + velmora::kSampleLoopLengthField);
    if (loopLength > 2) {
      std::fprintf(out, ", loop %u+%u",
                   2u * velmora::ReadBe16(module, at + velmora::kSampleLoopStartField), loopLength);
    }
    std::fputc('\n', out);
  }
  std::fprintf(out, "duration  %s\n", Duration(songMs).c_str());
}

}  // namespace app
