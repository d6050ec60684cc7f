/*
 * Writes a ModuleFile in file order. 16-bit fields are big-endian, and text fields are zero-padded
 * or cut to their width. Pattern and sample bytes are then appended unchanged.
 */
#include "default_show/module_file.h"

namespace velmora::tools {

namespace {

void PutBigEndian16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFFu));
}

// Padded with zero bytes, or cut, to `width`.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

}  // namespace

// Example: sample 17, period 428 (0x1AC), effect 12 and param 64 are stored as 0x11, 0xAC, 0x1C,
// 0x40. The sample number's two nibbles go to bytes 0 and 2.
void StoreCell(uint8_t* at, const Cell& cell) {
  at[0] = static_cast<uint8_t>((cell.sample & 0xF0u) | ((cell.period >> 8) & 0x0Fu));
  at[1] = static_cast<uint8_t>(cell.period & 0xFFu);
  at[2] = static_cast<uint8_t>(((cell.sample & 0x0Fu) << 4) | (cell.effect & 0x0Fu));
  at[3] = cell.param;
}

// The fields before the patterns take 20 + 31 × 30 + 2 + 128 + 4 = 1084 bytes.
std::vector<uint8_t> WriteModuleFile(const ModuleFile& module) {
  std::vector<uint8_t> out;
  PutText(out, module.title, 20);
  for (const ModuleSampleHeader& s : module.samples) {
    PutText(out, s.name, 22);
    PutBigEndian16(out, s.lengthWords);
    out.push_back(s.finetune);
    out.push_back(s.volume);
    PutBigEndian16(out, s.loopStartWords);
    PutBigEndian16(out, s.loopLengthWords);
  }
  out.push_back(module.songLength);
  out.push_back(module.restart);
  out.insert(out.end(), module.order.begin(), module.order.end());
  PutText(out, module.signature, 4);
  out.insert(out.end(), module.patterns.begin(), module.patterns.end());
  out.insert(out.end(), module.sampleData.begin(), module.sampleData.end());
  return out;
}

}  // namespace velmora::tools
