/*
 * Converts a Song into module bytes. It checks the song against the layout's limits, fills a
 * ModuleFile with sample headers, sample bytes, the order list and packed cells, and passes that
 * to WriteModuleFile. Headers and sample data keep the song's sample order.
 */
#include "default_show/module_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::tools {

namespace {

uint16_t Word(size_t value) {
  // Throws instead of truncating, so an oversized length never wraps into a small one.
  if (value > 0xFFFFu) throw std::out_of_range("module word beyond 16 bits");
  return static_cast<uint16_t>(value);
}

ModuleSampleHeader HeaderOf(const SynthSample& s) {
  const bool loops = s.loopLength > 0;
  // Byte counts become 16-bit words: a 2048-byte loop start is stored as 1024. An unlooped sample
  // gets loop start 0 and loop length 1.
  return {s.name,   Word(s.data.size() / 2),           0,
          s.volume, Word(loops ? s.loopStart / 2 : 0), Word(loops ? s.loopLength / 2 : 1)};
}

void PutCell(std::vector<uint8_t>& out, const Cell& cell) {
  // These checks ensure that the bits StoreCell drops are always zero.
  if (cell.sample > 31 || cell.period > 0xFFF || cell.effect > 15) {
    throw std::out_of_range("cell outside the module layout");
  }
  out.resize(out.size() + 4);
  StoreCell(out.data() + out.size() - 4, cell);
}

}  // namespace

std::vector<uint8_t> EncodeModule(const Song& song) {
  if (song.samples.size() != kModuleSamples || song.order.empty() ||
      song.order.size() > kModuleOrderEntries) {
    throw std::invalid_argument("a module has 31 samples and 1..128 song positions");
  }
  const size_t highest = *std::max_element(song.order.begin(), song.order.end());
  // The pattern count must be exactly the highest order entry plus one.
  if (highest + 1 != song.patterns.size()) {
    throw std::invalid_argument("patterns and order list disagree");
  }
  ModuleFile file;
  file.title = song.title;
  for (size_t i = 0; i < kModuleSamples; ++i) {
    const SynthSample& s = song.samples[i];
    file.samples[i] = HeaderOf(s);
    for (int8_t b : s.data) file.sampleData.push_back(static_cast<uint8_t>(b));
  }
  file.songLength = static_cast<uint8_t>(song.order.size());
  file.restart = song.restart;
  std::copy(song.order.begin(), song.order.end(), file.order.begin());
  file.signature = "14CH";
  for (const Pattern& p : song.patterns) {
    for (const Cell& c : p.cells) PutCell(file.patterns, c);
  }
  return WriteModuleFile(file);
}

}  // namespace velmora::tools
