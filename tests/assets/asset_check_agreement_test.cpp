// velmora, velmora-assets check and pack judge an asset file by the one
// check: on each damage, velmora refuses with the very problem check lists
// (same offset, same words), and pack refuses a module so damaged naming the
// module file and the offset in it. What does not stop the show, velmora
// shows while check still lists it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_extract.h"
#include "assets/asset_file_io.h"
#include "assets/asset_pack.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"
#include "support/run_program.h"

namespace velmora::tools {
namespace {

using testing::ProgramRun;
using testing::RunProgram;
using testing::ScratchDir;

// One damage case: the bytes to write at absolute offset `at`, and the offset and message all
// three programs must report. `at` and `offset` differ only for the patterns case: 0xFF goes into
// the last order-list entry at module+952+127, but the problem is reported at module+952, the
// start of the order list.
struct Damage {
  const char* what;
  uint32_t at;  // absolute offset of the damaged bytes
  std::vector<uint8_t> bytes;
  uint32_t offset;      // where the problem lies
  std::string message;  // what all three say
  bool stopsShow;
};

// Formats an offset the way check prints it, decimal then hex, e.g. 24320 gives "24320 (0x5F00)".
// velmora and pack print the decimal form only.
std::string HexOffset(uint32_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%u (0x%X)", offset, offset);
  return text;
}

TEST(AssetCheckAgreement, VelmoraCheckAndPackSayTheSameOfEachDamage) {
  // Offsets come from the item table, so the cases follow the layout rather than fixed numbers.
  const uint32_t module = FindAssetItem("module")->offset;
  const uint32_t pulse = FindAssetItem("object_pulse")->offset;
  const uint32_t whirl = FindAssetItem("whirl")->offset;
  // Faces start 64 bytes into the object item and take 18 bytes each, so face 5 begins at pulse +
  // 64 + 90.
  const uint32_t face5 = pulse + 64 + 18 * 5;
  // Multi-byte values read as the messages state: {0x80, 0x00} is a length of 0x8000 words, 65536
  // bytes; {0xB0, 0x0A} and {0x3A, 0x0E} are little-endian 2736 and 3642; {0x20, 0x00, 0xF0} takes
  // the high nibbles 0x20 and 0x0F to name sample 47.
  const Damage cases[] = {
      {"song length above 128",
       module + 950,
       {129},
       module + 950,
       "song length 129 is above 128, the size of the order list",
       true},
      {"a sample of 8000h words",
       module + 42,
       {0x80, 0x00},
       module + 42,
       "sample 1 is 65536 bytes long; the player holds at most 65534 bytes per sample",
       true},
      {"patterns past the item",
       module + 952 + 127,
       {0xFF},
       module + 952,
       "the module's 256 patterns and 473560 sample bytes need 1392148 bytes, more than its "
       "item's 574996",
       true},
      {"a vertex reference past its array",
       face5,
       {0xB0, 0x0A},
       face5,
       "face 5: vertex 0 reference 2736 points past the vertex array (456 records)",
       true},
      {"more faces than the work arrays",
       pulse,
       {0x3A, 0x0E},
       pulse,
       "faceCount 3642 exceeds the renderer's 3641 faces",
       true},
      {"a cell naming sample 47",
       module + 1084,
       {0x20, 0x00, 0xF0},
       module + 1084,
       "cell names sample 47",
       false},
      {"a picture header without its magic",
       whirl,
       {'R', 'I', 'X', '9'},
       whirl,
       "picture header lacks the magic \"RIX3\"",
       false},
  };
  // One extracted folder serves every case. Its module.mod is damaged for a case and then
  // restored.
  const ScratchDir dir("assets_agreement");
  const std::string path = dir / "damaged.exe";
  const std::filesystem::path folder = dir / "folder";
  ExtractAssetFile(BuiltAssetFile(), folder);
  const std::filesystem::path moduleFile = folder / "module.mod";
  const std::vector<uint8_t> moduleBytes = ReadWholeFile(moduleFile);

  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    // Each case starts from a fresh copy, so one case's damage never carries into the next.
    std::vector<uint8_t> copy = BuiltAssetFile();
    std::copy(d.bytes.begin(), d.bytes.end(), copy.begin() + d.at);
    WriteWholeFile(path, copy);

    // check always exits 1 on damage, and its line must hold the hex form of the offset followed
    // by the exact message.
    const ProgramRun check = RunProgram(std::string(VELMORA_ASSETS_EXE) + " check " + path);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find(" at offset " + HexOffset(d.offset) + ": " + d.message + "\n"),
              std::string::npos)
        << check.output;

    // The short time limit lets a show that does start end at once, with status 3.
    const ProgramRun velmora = RunProgram(
        std::string(VELMORA_EXE) + " --headless --answers N --time-limit 0.01 --assets " + path);
    // A stopping problem must end velmora with status 2 and exactly one line, with the offset in
    // decimal.
    if (d.stopsShow) {
      EXPECT_EQ(velmora.status, 2);
      EXPECT_EQ(velmora.output, "velmora: " + path + ": offset " + std::to_string(d.offset) + ": " +
                                    d.message + "\n");
    } else {
      EXPECT_EQ(velmora.status, 3) << velmora.output;  // the time limit: the show ran
    }

    // Only damage inside the module item can be replayed on module.mod, at d.at - module. The
    // object and picture cases skip pack.
    if (d.at >= module && d.at < module + moduleBytes.size()) {
      std::vector<uint8_t> damaged = moduleBytes;
      std::copy(d.bytes.begin(), d.bytes.end(), damaged.begin() + (d.at - module));
      WriteWholeFile(moduleFile, damaged);
      try {
        PackAssetFolder(folder);
        ADD_FAILURE() << "packed without a complaint";
      } catch (const std::runtime_error& e) {
        // rfind(..., 0) == 0 requires the error to begin with the module file's path and the
        // offset within that file, e.g. 950 for the song length case.
        EXPECT_EQ(
            std::string(e.what()).rfind(moduleFile.string() + ": offset " +
                                            std::to_string(d.offset - module) + ": " + d.message,
                                        0),
            0u)
            << e.what();
      }
      // Restores module.mod so the next case packs from an undamaged folder.
      WriteWholeFile(moduleFile, moduleBytes);
    }
  }
}

}  // namespace
}  // namespace velmora::tools
