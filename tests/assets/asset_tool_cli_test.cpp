// velmora-assets as a user runs it on bad input: files that cannot serve as an
// asset file, damaged items, and command lines it cannot take. Each refusal is
// a line naming the file (and, for damage, the item and offset) and a
// non-zero status.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/asset_file_io.h"
#include "support/built_asset_file.h"
#include "support/run_program.h"

namespace velmora::tools {
namespace {

using testing::ProgramRun;
using testing::RunProgram;
using testing::ScratchDir;

// Absolute offsets of items in the built file. The expected messages below add to them, e.g.
// kModule + 950 = 24320 for the song length.
constexpr uint32_t kModule = 23'370;
constexpr uint32_t kObjectPulse = 629'150;
constexpr uint32_t kHeightMapBase = 1'042'406;
constexpr uint32_t kWhirl = 1'630'763;

ProgramRun Assets(const std::string& arguments) {
  return RunProgram(std::string(VELMORA_ASSETS_EXE) + " " + arguments);
}

// Splits at each '\n'. Text after the last newline is not returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Overwrites bytes starting at `at`. The range must lie inside `file`.
void Put(std::vector<uint8_t>& file, uint32_t at, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + at);
}

TEST(AssetToolCli, FilesThatAreNoAssetFileAreNamedInOneLine) {
  const ScratchDir dir("assets_cli_files");
  const std::string pipe = dir / "pipe.exe";
  // A named pipe provides the "not a regular file" case.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {"/nonexistent/velmora.exe",
       "velmora-assets: /nonexistent/velmora.exe: no such file (build it with: velmora-assets "
       "build /nonexistent/velmora.exe)"},
      {dir.path().string(),
       "velmora-assets: " + dir.path().string() + ": is a directory, not an asset file"},
      {pipe, "velmora-assets: " + pipe + ": is not a regular file"},
  };
  for (const Case& c : cases) {
    // check and list must refuse each path with the same single line and status 1.
    for (const char* command : {"check", "list"}) {
      const ProgramRun run = Assets(std::string(command) + " " + c.path);
      EXPECT_EQ(run.status, 1) << command << " " << c.path;
      EXPECT_EQ(run.output, c.line + "\n") << command << " " << c.path;
    }
  }
}

// check: one line per problem, each naming the item and its offset, status 1.
TEST(AssetToolCli, CheckNamesTheItemAndOffsetOfEveryDamage) {
  const ScratchDir dir("assets_cli_damage");
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string first;  // the start of the first line, after the file's name
  };
  // Face 2 starts at 629150 + 64 + 36 = 629250, the offset the object_pulse messages report.
  const uint32_t face2 = kObjectPulse + 64 + 18 * 2;
  const Case cases[] = {
      {"truncated", [](auto& f) { f.resize(1'000'000); },
       "offset 1000000 (0xF4240): file has 1000000 bytes, the layout wants 1826622"},
      {"damaged picture header",
       [](auto& f) {
         Put(f, kWhirl, {'R', 'I', 'X', '9'});
       },
       "item whirl at offset 1630763 (0x18E22B): picture header lacks the magic \"RIX3\""},
      {"palette value above 63", [](auto& f) { f[kHeightMapBase + 63'999 + 9] = 64; },
       "item height_map_base at offset 1106414 (0x10E1EE): palette value 64 above 63 (colour 3)"},
      {"reference not a multiple of 6",
       [&](auto& f) {
         // Bytes 4 and 5 of a face hold vertex 2's reference. A value of 13 is not a multiple of
         // 6.
         Put(f, face2 + 4, {13, 0});
       },
       "item object_pulse at offset 629250 (0x99A02): face 2: vertex 2 reference 13 is not a "
       "multiple of 6"},
      {"reference out of range",
       [&](auto& f) {
         // Bytes 8 and 9 hold vertex normal 0's reference. 2736 = 456 * 6 is the first reference
         // past a 456-record array.
         Put(f, face2 + 8, {0xB0, 0x0A});
       },
       "item object_pulse at offset 629250 (0x99A02): face 2: vertex normal 0 reference 2736 "
       "points past the vertex normal array (456 records)"},
      {"counts beyond the item",
       [](auto& f) {
         // faceCount 0x0E3A = 3642, one more than the renderer's 3641.
         Put(f, kObjectPulse, {0x3A, 0x0E});
       },
       "item object_pulse at offset 629150 (0x9999E): faceCount 3642 exceeds the renderer's "
       "3641 faces"},
      {"song length above 128", [](auto& f) { f[kModule + 950] = 129; },
       "item module at offset 24320 (0x5F00): song length 129 is above 128, the size of the "
       "order list"},
      {"sample of 8000h words",
       [](auto& f) {
         // The sample 1 length at module + 42 is reported at 23370 + 42 = 23412.
         Put(f, kModule + 20 + 22, {0x80, 0x00});
       },
       "item module at offset 23412 (0x5B74): sample 1 is 65536 bytes long; the player holds at "
       "most 65534 bytes per sample"},
      {"finetune above 15", [](auto& f) { f[kModule + 20 + 24] = 16; },
       "item module at offset 23414 (0x5B76): sample 1 has finetune 16 above 15"},
      {"unknown signature",
       [](auto& f) {
         // The signature at module + 1080 is reported at 24450.
         Put(f, kModule + 1080, {'M', '.', 'K', '.'});
       },
       "item module at offset 24450 (0x5F82): signature is not \"14CH\""},
      {"sample number above 31", [](auto& f) { f[kModule + 1084] |= 0x20; },
       "item module at offset 24454 (0x5F86): cell names sample "},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> copy = BuiltAssetFile();
    c.damage(copy);
    const std::string path = dir / "damaged.exe";
    WriteWholeFile(path, copy);
    const ProgramRun run = Assets("check " + path);
    EXPECT_EQ(run.status, 1) << c.what;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_FALSE(lines.empty()) << c.what;
    // The first line must start with the path and then the expected text. Every line must start
    // with the path.
    EXPECT_EQ(lines.front().rfind(path + ": " + c.first, 0), 0u) << c.what << "\n" << lines.front();
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(path + ": ", 0), 0u) << line;
  }
}

// list and extract take a truncated file: what is missing is said, not read.
// extract writes every item it can and names each it cannot, status 1.
TEST(AssetToolCli, ListAndExtractOfATruncatedFileReadOnlyWhatIsThere) {
  const ScratchDir dir("assets_cli_truncated");
  std::vector<uint8_t> copy = BuiltAssetFile();
  // Keeps 100 bytes of whirl, so the file ends at 1630763 + 100 = 1630863.
  copy.resize(kWhirl + 100);
  const std::string path = dir / "short.exe";
  WriteWholeFile(path, copy);
  ProgramRun run = Assets("list " + path);
  EXPECT_EQ(run.status, 0) << run.output;
  // list still exits 0 and reports whirl as missing along with where the file ends.
  EXPECT_NE(run.output.find("whirl             missing: file ends at 1630863"), std::string::npos)
      << run.output;
  run = Assets("extract " + path + " " + (dir / "out"));
  EXPECT_EQ(run.status, 1) << run.output;
  // Items before the cut are written. whirl, and water_background past it, are each named as cut
  // short.
  EXPECT_TRUE(std::filesystem::exists(dir / "out/tunnel.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out/whirl.png"));
  const std::string cut = ": item cut short: the file ends at 1630863\n";
  EXPECT_NE(run.output.find(path + ": item whirl at offset 1630763 (0x18E22B)" + cut),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(path + ": item water_background at offset 1697077 (0x19E535)" + cut),
            std::string::npos)
      << run.output;
}

// An object no OBJ file can say is named with the renderer's words; the
// other items are written.
TEST(AssetToolCli, ExtractNamesTheItemsItCannotWrite) {
  const ScratchDir dir("assets_cli_extract_damage");
  std::vector<uint8_t> copy = BuiltAssetFile();
  const uint32_t face2 = kObjectPulse + 64 + 18 * 2;
  Put(copy, face2 + 8, {0xB0, 0x0A});
  // 598366 is object_mapped's offset. Little-endian {0x00, 0x03} gives 768 faces.
  Put(copy, 598'366, {0x00, 0x03});  // object_mapped: 768 faces, not 1,024
  const std::string path = dir / "damaged.exe";
  WriteWholeFile(path, copy);
  const ProgramRun run = Assets("extract " + path + " " + (dir / "out"));
  EXPECT_EQ(run.status, 1) << run.output;
  std::vector<std::string> problems;
  for (const std::string& line : Lines(run.output)) {
    if (line.rfind(path + ": ", 0) == 0) problems.push_back(line);
  }
  // Exactly these two problem lines, in this order, are expected.
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                path + ": item object_mapped at offset 598366 (0x9215E): object has 768 faces and "
                       "512 vertices, the layout wants 1024 and 512",
                path + ": item object_pulse at offset 629250 (0x99A02): face 2: vertex normal 0 "
                       "reference 2736 points past the vertex normal array (456 records)"}))
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "out/object_pulse.obj"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out/object_mapped.obj"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/whirl.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/module.mod"));
}

// A file of 4 GB, sparse so that it takes no disk: the layout's size is read,
// the rest is told from the file's size.
TEST(AssetToolCli, AHugeFileIsNotReadThrough) {
  const ScratchDir dir("assets_cli_huge");
  const std::string path = dir / "huge.exe";
  WriteWholeFile(path, BuiltAssetFile());
  // Extends the file to 4 << 30 = 4294967296 bytes, leaving the built contents as the first
  // 1826622.
  std::filesystem::resize_file(path, uint64_t{4} << 30);
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun check = Assets("check " + path);
  EXPECT_EQ(check.status, 1);
  // The size mismatch is placed at the layout's end offset, 1826622.
  EXPECT_EQ(check.output, path +
                              ": offset 1826622 (0x1BDF3E): file has 4294967296 bytes, the layout "
                              "wants 1826622\n");
  const ProgramRun list = Assets("list " + path);
  EXPECT_EQ(list.status, 0) << list.output;
  // Since every item lies inside the first 1826622 bytes, list finds nothing missing and extract
  // succeeds.
  EXPECT_EQ(list.output.find("missing"), std::string::npos) << list.output;
  const ProgramRun extract = Assets("extract " + path + " " + (dir / "out"));
  EXPECT_EQ(extract.status, 0) << extract.output;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time and memory bounds show the file is not read through. ru_maxrss for RUSAGE_CHILDREN is
  // the largest among waited-for children, in kilobytes on Linux, so the limit is 256 MB.
  EXPECT_LT(seconds, 30.0);
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kB at the most of any of the three";
}

TEST(AssetToolCli, BadCommandLinesAreRefusedWithOneLineAndStatusTwo) {
  const ScratchDir dir("assets_cli_options");
  const std::string file = dir / "velmora.exe";
  WriteWholeFile(file, BuiltAssetFile());
  struct Case {
    std::string arguments;
    std::string names;
  };
  // Each case pairs a command line with a word its refusal must contain.
  const Case cases[] = {
      {"", "subcommand"},
      {"unpack " + file, "unpack"},
      {"check", "FILE"},
      {"check " + file + " --bogus", "--bogus"},
      {"preview " + file + " --object 598366 --angles 1,2", "--angles"},
      {"preview " + file + " --object 598366 --shading 9", "--shading"},
      {"preview " + file + " --object lots", "--object"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Assets(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output.rfind("velmora-assets: ", 0), 0u) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.names), std::string::npos) << c.arguments << "\n" << run.output;
    // Exactly one newline means the refusal is a single line.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

// Each bad value of preview's options gets one line saying what is wanted.
TEST(AssetToolCli, EachBadPreviewValueSaysWhatTheOptionWants) {
  // Shared texts for options that take three angles or a byte offset.
  const std::string angles = "three angles from 0 to 1023, separated by commas, not ";
  const std::string offset = "a byte offset from 0 to 4294967295, not ";
  const struct {
    std::string arguments;
    std::string line;  // after "velmora-assets: "
  } cases[] = {
      {"--angles 1,2", "--angles must be " + angles + "'1,2'"},
      {"--angles 1,2,3,4", "--angles must be " + angles + "'1,2,3,4'"},
      {"--angles 1,2,1024", "--angles must be " + angles + "'1,2,1024'"},
      {"--light-angles 1,,3", "--light-angles must be " + angles + "'1,,3'"},
      {"--offset 0,0,40000",
       "--offset must be three whole numbers from -32768 to 32767, separated by commas, not "
       "'0,0,40000'"},
      {"--object lots", "--object must be " + offset + "'lots'"},
      {"--texture -1", "--texture must be " + offset + "'-1'"},
      {"--background-picture 4294967296",
       "--background-picture must be " + offset + "'4294967296'"},
      {"--palette 0x10", "--palette must be " + offset + "'0x10'"},
      {"--distance 32768", "--distance must be a distance from -32768 to 32767, not '32768'"},
      {"--shading 9", "--shading must be a shading number from 0 to 4, not '9'"},
      {"--background 256", "--background must be a palette index from 0 to 255, not '256'"},
  };
  for (const auto& c : cases) {
    // x.exe is never reported in the exact output expected, so the bad value alone decides the
    // refusal.
    const ProgramRun run = Assets("preview x.exe " + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.output, "velmora-assets: " + c.line + "\n") << c.arguments;
  }
}

}  // namespace
}  // namespace velmora::tools
