#include "default_show/module_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::tools {

namespace {

void PutBigEndian16(std::vector<uint8_t>& out, uint32_t value) {
  if (value > 0xFFFFu) throw std::out_of_range("module word beyond 16 bits");
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFFu));
}

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void PutCell(std::vector<uint8_t>& out, const Cell& cell) {
  if (cell.sample > 31 || cell.period > 0xFFF || cell.effect > 15) throw std::out_of_range("cell outside the module layout");
  out.push_back(static_cast<uint8_t>((cell.sample & 0xF0u) | (cell.period >> 8)));
  out.push_back(static_cast<uint8_t>(cell.period & 0xFFu));
  out.push_back(static_cast<uint8_t>(((cell.sample & 0x0Fu) << 4) | cell.effect));
  out.push_back(cell.param);
}

}  // namespace

std::vector<uint8_t> EncodeModule(const Song& song) {
  if (song.samples.size() != 31 || song.order.empty() || song.order.size() > 128) {
    throw std::invalid_argument("a module has 31 samples and 1..128 song positions");
  }
  std::vector<uint8_t> out;
  PutText(out, song.title, 20);
  for (const SynthSample& s : song.samples) {
    PutText(out, s.name, 22);
    PutBigEndian16(out, static_cast<uint32_t>(s.data.size() / 2));
    out.push_back(0);  // finetune
    out.push_back(s.volume);
    PutBigEndian16(out, s.loopLength > 0 ? s.loopStart / 2 : 0);
    PutBigEndian16(out, s.loopLength > 0 ? s.loopLength / 2 : 1);  // one word is the usual "no loop"
  }
  out.push_back(static_cast<uint8_t>(song.order.size()));
  out.push_back(song.restart);
  for (size_t i = 0; i < 128; ++i) out.push_back(i < song.order.size() ? song.order[i] : 0);
  for (char c : {'1', '4', 'C', 'H'}) out.push_back(static_cast<uint8_t>(c));
  const size_t highest = *std::max_element(song.order.begin(), song.order.end());
  if (highest + 1 != song.patterns.size()) throw std::invalid_argument("patterns and order list disagree");
  for (const Pattern& p : song.patterns) {
    for (const Cell& c : p.cells) PutCell(out, c);
  }
  for (const SynthSample& s : song.samples) {
    for (int8_t b : s.data) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

}  // namespace velmora::tools
