// The one check of the asset file: each problem it knows, once, on the asset
// file of the build with one damage; whether the problem stops the show; and
// the file on disk that cannot serve at all.
#include "demo/asset_file_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "services/asset_items.h"

namespace velmora {
namespace {

// Path of the asset file the build produces; every test starts from these bytes, and the first
// test also hands the path itself to CheckAssetFileForShow.
const std::string kBuilt = VELMORA_BINARY_DIR "/velmora.exe";

// Reads the built file once, on the first call, and returns the same vector after that; tests that
// damage it work on a copy, so the shared bytes stay as built.
const std::vector<uint8_t>& BuiltFile() {
  static const std::vector<uint8_t> file = ReadAssetFile(kBuilt);
  return file;
}

// Writes v little-endian, low byte at at and high byte at at + 1, for the picture and object
// fields; f must already reach at + 1.
void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = static_cast<uint8_t>(v & 0xFF);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Big-endian counterpart for the module's sample fields: 0x8000 is stored as 0x80 and then 0x00.
void PutBe16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = static_cast<uint8_t>(v >> 8);
  f[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

// One damage case: apply changes a copy of the built file in place, and the remaining fields are
// what the first problem reported by CheckAssetFile must carry, plus whether the show-stopping
// scope keeps it.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  const char* item;     // the item the first problem names
  uint32_t offset;      // where it points
  std::string message;  // its text, whole
  bool stopsShow;
};

// Dereferences the lookup result, so the name must be one that FindAssetItem knows.
const AssetItem& Item(const char* name) { return *FindAssetItem(name); }

// Every case is built from the layout's item offsets, so expected offsets follow the layout rather
// than fixed numbers; each lambda captures these offsets by value.
std::vector<Damage> Damages() {
  const uint32_t module = Item("module").offset;
  const uint32_t whirl = Item("whirl").offset;
  const uint32_t base = Item("height_map_base").offset;
  const AssetItem& pulse = Item("object_pulse");
  // Face record 10 of object_pulse: 64 bytes in, then ten 18-byte steps, so 64 + 180 = 244 bytes
  // past the item's start. The cases write 2 or 6 bytes into the record, yet both expect the
  // problem at its start.
  const uint32_t face10 = pulse.offset + 64 + 18 * 10;
  // First sample entry of the module; entries lie 30 bytes apart, and the cases below touch the
  // fields at +22, +24, +25, +26 and +28.
  const uint32_t sample1 = module + 20;
  // The highest pattern the order list names, and where the pattern data starts.
  const uint32_t patterns = module + 1084;
  // Both whole-file cases hinge on 1826622, the size the layout wants: a shorter file stops the
  // show, while a single extra byte is only reported.
  return {
      // The file as a whole.
      {"truncated", [](auto& f) { f.resize(1'800'000); }, "file", 1'800'000,
       "file has 1800000 bytes, the layout wants 1826622", true},
      {"a byte too long", [](auto& f) { f.push_back(0); }, "file", 1'826'622,
       "file has 1826623 bytes, the layout wants 1826622", false},
      // Pictures: the demo never reads a header; the DAC keeps six bits.
      {"picture magic", [=](auto& f) { f[whirl + 3] = '4'; }, "whirl", whirl,
       "picture header lacks the magic \"RIX3\"", false},
      {"picture size", [=](auto& f) { Put16(f, whirl + 6, 200); }, "whirl", whirl + 4,
       "picture is 256x200, the layout wants 256x256", false},
      {"palette type", [=](auto& f) { f[whirl + 8] = 0xAE; }, "whirl", whirl + 8,
       "palette type 174, not 0xAF", false},
      {"storage type", [=](auto& f) { f[whirl + 9] = 1; }, "whirl", whirl + 9,
       "storage type 1, not 0 (plain)", false},
      {"palette value", [=](auto& f) { f[base + 63'999 + 5] = 64; }, "height_map_base",
       base + 63'999 + 5, "palette value 64 above 63 (colour 1)", false},
      // Objects: the renderer's check stops the show; the layout's does not.
      {"vertex reference", [=](auto& f) { Put16(f, face10 + 2, 7); }, "object_pulse", face10,
       "face 10: vertex 1 reference 7 is not a multiple of 6", true},
      {"face normal past its array", [=](auto& f) { Put16(f, face10 + 6, 860 * 6); },
       "object_pulse", face10,
       "face 10: face normal reference 5160 points past the face normal array (860 records)", true},
      {"counts beyond the block", [=](auto& f) { Put16(f, pulse.offset, 861); }, "object_pulse",
       pulse.offset, "block is 26176 bytes but its counts (861 faces, 456 vertices) need 26200",
       true},
      {"counts beyond the work arrays", [=](auto& f) { Put16(f, pulse.offset + 2, 5001); },
       "object_pulse", pulse.offset, "vertexCount 5001 exceeds the renderer's 5000 vertices", true},
      {"no faces", [=](auto& f) { Put16(f, pulse.offset, 0); }, "object_pulse", pulse.offset,
       "faceCount is 0", true},
      {"a face fewer than the layout", [=](auto& f) { Put16(f, pulse.offset, 859); },
       "object_pulse", pulse.offset,
       "object has 859 faces and 456 vertices, the layout wants 860 and 456", false},
      {"normal length",
       [=](auto& f) {
         // The item's last 6 bytes, which the message calls vertex normal 455; (100, 0, 0) has
         // length 100, not 4096.
         const size_t last = pulse.offset + pulse.size - 6;
         Put16(f, last, 100), Put16(f, last + 2, 0), Put16(f, last + 4, 0);
       },
       "object_pulse", pulse.offset + pulse.size - 6, "vertex normal 455 is not of length 4096",
       false},
      // The module: the player's check stops the show; the layout's does not.
      {"song length above 128", [=](auto& f) { f[module + 950] = 129; }, "module", module + 950,
       "song length 129 is above 128, the size of the order list", true},
      {"song length 0", [=](auto& f) { f[module + 950] = 0; }, "module", module + 950,
       "song length 0 outside 1..128", false},
      {"signature", [=](auto& f) { f[module + 1080] = 'X'; }, "module", module + 1080,
       "signature is not \"14CH\"", false},
      {"sample of 8000h words", [=](auto& f) { PutBe16(f, sample1 + 22, 0x8000); }, "module",
       sample1 + 22,
       "sample 1 is 65536 bytes long; the player holds at most 65534 bytes per sample", true},
      {"samples beyond the card's memory",
       [=](auto& f) {
         // Gives samples 1 to 17 a length of 0x7FFF words, 65534 bytes each; 17 × 65534 = 1114078
         // is past the card's 1048576, and the problem points at sample 17's field, 30 × 16 + 22
         // bytes past sample 1's entry.
         for (uint32_t s = 0; s < 17; ++s) PutBe16(f, sample1 + 30 * s + 22, 0x7FFF);
       },
       "module", sample1 + 30 * 16 + 22,
       "sample 17 ends at card address 1114078, beyond the card's 1048576 bytes of memory", true},
      {"finetune", [=](auto& f) { f[sample1 + 24] = 16; }, "module", sample1 + 24,
       "sample 1 has finetune 16 above 15", false},
      {"volume", [=](auto& f) { f[sample1 + 25] = 65; }, "module", sample1 + 25,
       "sample 1 has volume 65 above 64", false},
      {"loop past the end",
       [=](auto& f) {
         // Loop start 0 and a loop length one word longer than the sample's own length, which is
         // read back big-endian from +22, so the loop ends one word past the sample.
         PutBe16(f, sample1 + 26, 0);
         PutBe16(f, sample1 + 28,
                 static_cast<uint16_t>(f[sample1 + 22] << 8 | f[sample1 + 23]) + 1);
       },
       "module", sample1 + 26, "sample 1's loop runs past its end", false},
      {"patterns past the item", [=](auto& f) { f[module + 952 + 127] = 0xFF; }, "module",
       module + 952,
       "the module's 256 patterns and 473560 sample bytes need 1392148 bytes, more than its "
       "item's 574996",
       true},
      {"a pattern fewer",
       [=](auto& f) {
         // Every order entry naming pattern 27 becomes 0, leaving 27 patterns: 1084 + 27 × 3584 +
         // 473560 = 571412, one 3584-byte pattern short of 574996. The case before, with 0xFF in
         // the last entry, counts 256: 1084 + 256 × 3584 + 473560 = 1392148.
         for (uint32_t i = 0; i < 128; ++i) {
           if (f[module + 952 + i] == 27) f[module + 952 + i] = 0;
         }
       },
       "module", patterns + 27 * 3584,
       "27 patterns and 473560 sample bytes make 571412 bytes, the item has 574996", false},
      {"cell names sample 63",
       [=](auto& f) {
         // Sets the high nibble of byte 0 to 3 and that of byte 2 to F, the two halves of the
         // cell's sample number, giving 0x3F = 63; the low nibbles are kept.
         f[patterns] = static_cast<uint8_t>(0x30 | (f[patterns] & 0x0F));
         f[patterns + 2] = static_cast<uint8_t>(0xF0 | (f[patterns + 2] & 0x0F));
       },
       "module", patterns, "cell names sample 63", false},
      {"no sync cell",
       [=](auto& f) {
         // Clears byte 2's low nibble wherever it is 7, the effect the message names, across every
         // 4-byte cell of the first 28 patterns.
         for (uint32_t at = patterns; at < patterns + 28 * 3584; at += 4) {
           if ((f[at + 2] & 0x0F) == 7) f[at + 2] &= 0xF0;
         }
       },
       "module", patterns, "no sync cell (effect 7) in the song", false},
  };
}

// The unchanged build must pass both scopes and give the show's check an empty line, so any
// problem a damage case sees comes from its one change.
TEST(AssetFileCheck, TheBuiltFileHasNoProblem) {
  EXPECT_TRUE(CheckAssetFile(BuiltFile()).empty());
  EXPECT_TRUE(CheckAssetFile(BuiltFile(), CheckScope::WhatStopsTheShow).empty());
  EXPECT_EQ(CheckAssetFileForShow(kBuilt), "");
}

// Each damage gives its problem first; velmora's scope keeps it exactly when
// it stops the show.
TEST(AssetFileCheck, EachProblemOnceWithItsItemOffsetAndWhetherItStopsTheShow) {
  // Each case gets a fresh copy, so damages never add up.
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> copy = BuiltFile();
    d.apply(copy);
    const std::vector<AssetProblem> problems = CheckAssetFile(copy);
    ASSERT_FALSE(problems.empty());
    const AssetProblem& first = problems.front();
    EXPECT_EQ(first.item, d.item);
    EXPECT_EQ(first.offset, d.offset);
    EXPECT_EQ(first.message, d.message);
    EXPECT_EQ(first.stopsShow, d.stopsShow);
    // The same copy in the show-stopping scope: for a stopper, its first problem must be the same
    // one; otherwise the list must be empty.
    const std::vector<AssetProblem> stoppers = CheckAssetFile(copy, CheckScope::WhatStopsTheShow);
    if (d.stopsShow) {
      ASSERT_FALSE(stoppers.empty());
      EXPECT_EQ(stoppers.front().message, d.message);
      EXPECT_EQ(stoppers.front().offset, d.offset);
    } else {
      // front() is reached only when the expectation fails, that is when the list is not empty.
      EXPECT_TRUE(stoppers.empty()) << stoppers.front().message;
    }
    // The formatted problem must be one line that starts with the file name, then "item <name> at
    // " unless the problem is about the whole file, then the decimal offset and "(0x"; rfind at
    // position 0 tests that prefix.
    const std::string line = FormatProblem("copy.exe", first);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const std::string where =
        std::string(d.item) == "file" ? "" : "item " + std::string(d.item) + " at ";
    EXPECT_EQ(line.rfind("copy.exe: " + where + "offset " + std::to_string(d.offset) + " (0x", 0),
              0u)
        << line;
  }
}

// A problem that stops the show is found however many lesser ones come first.
TEST(AssetFileCheck, WhatStopsTheShowIsFoundBehindManyLesserProblems) {
  std::vector<uint8_t> copy = BuiltFile();
  const uint32_t sample1 = Item("module").offset + 20;
  // Thirty-one lesser problems come before the one stopper in the last sample entry, so the full
  // list ends in a summary line, yet the show scope must still return sample 31's length first.
  for (uint32_t s = 0; s < 31; ++s) copy[sample1 + 30 * s + 24] = 16;  // finetune, 31 times
  PutBe16(copy, sample1 + 30 * 30 + 22, 0x8000);                       // sample 31 too long
  const std::vector<AssetProblem> all = CheckAssetFile(copy);
  EXPECT_EQ(all.back().message, "25 more problems in this item");
  const std::vector<AssetProblem> stoppers = CheckAssetFile(copy, CheckScope::WhatStopsTheShow);
  ASSERT_FALSE(stoppers.empty());
  EXPECT_EQ(stoppers.front().offset, sample1 + 30 * 30 + 22);
  EXPECT_EQ(stoppers.front().message.rfind("sample 31 is 65536 bytes long", 0), 0u);
}

TEST(AssetFileCheck, TruncationNamesEveryItemCutShort) {
  std::vector<uint8_t> copy = BuiltFile();
  // A cut 100 bytes into whirl leaves the items that reach past the new end short; the expectation
  // names them in order, each one marked as stopping the show.
  copy.resize(Item("whirl").offset + 100);
  std::vector<std::string> cut;
  for (const AssetProblem& p : CheckAssetFile(copy)) {
    if (p.message == "item cut short: the file ends at " + std::to_string(copy.size())) {
      EXPECT_TRUE(p.stopsShow);
      cut.push_back(p.item);
    }
  }
  EXPECT_EQ(cut, (std::vector<std::string>{"whirl", "water_background", "flow_still_2"}));
}

// velmora's line: the file and the offset of the first thing that stops the
// show, or why the file cannot serve at all.
TEST(AssetFileCheck, TheShowsCheckOfAFileOnDisk) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora_asset_check_" + std::to_string(getpid()));
  // Cleared first, so leftovers from an earlier run with the same pid cannot change the cases.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string damaged = (dir / "damaged.exe").string();
  std::vector<uint8_t> copy = BuiltFile();
  // One lesser and one stopping problem: the show's line names only the stopper, with no item name
  // and an offset counted from the start of the file, here module's offset plus 950 = 24320.
  copy[Item("whirl").offset] = 'X';         // shows regardless
  copy[Item("module").offset + 950] = 129;  // stops the show
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(copy.data()), static_cast<std::streamsize>(copy.size()));
  const std::string pipe = (dir / "pipe.exe").string();
  // A named pipe is neither missing nor a directory, so it yields the fourth kind of line.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string missing = (dir / "missing.exe").string();
  struct Case {
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {damaged,
       damaged + ": offset 24320: song length 129 is above 128, the size of the order list"},
      {missing, missing + ": no such file (build it with: velmora-assets build " + missing + ")"},
      {dir.string(), dir.string() + ": is a directory, not an asset file"},
      {pipe, pipe + ": is not a regular file"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckAssetFileForShow(c.path), c.line);
  std::filesystem::remove_all(dir);
}

TEST(AssetFileCheck, CountsTheSyncCellsOfThePlayedPatterns) {
  const AssetItem& module = Item("module");
  // Only the module item's bytes are passed, so offsets such as 950 are relative to the module.
  const auto bytes = std::span<const uint8_t>(BuiltFile()).subspan(module.offset, module.size);
  EXPECT_GT(CountSyncCells(bytes), 0);
  EXPECT_EQ(CountSyncCells(bytes.first(1000)), 0);  // shorter than a header
  std::vector<uint8_t> silent(bytes.begin(), bytes.end());
  silent[950] = 0;  // a song that plays nothing has no sync cell
  EXPECT_EQ(CountSyncCells(silent), 0);
}

}  // namespace
}  // namespace velmora
