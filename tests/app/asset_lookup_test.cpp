// Where velmora finds its asset file without --assets: the current folder,
// beside the program, the build's own file (for the program the build made),
// then share/velmora/ beside the program's bin/ folder (an install).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kBuiltAssetFile = fs::path(VELMORA_BINARY_DIR) / "velmora.exe";

// Runs `program` in `folder` for one emulated second without --assets.
ProgramRun RunIn(const fs::path& folder, const fs::path& program) {
  return RunProgram("cd " + folder.string() + " && " + program.string() +
                    " --headless --answers N --time-limit 1");
}

void WriteShortFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(1000, '\0');
}

// The README's example from anywhere: the build's program finds the build's file.
TEST(AssetLookup, TheBuildsProgramFindsTheBuildsFileFromAnyFolder) {
  ScratchDir dir("lookup_build");
  const ProgramRun run = RunIn(dir.path(), VELMORA_EXE);
  EXPECT_EQ(run.status, 3) << run.output;  // the time limit, so the show ran
  EXPECT_NE(run.output.find("Do you want GUS music"), std::string::npos) << run.output;
}

TEST(AssetLookup, TheCurrentFolderComesBeforeTheBuildsFile) {
  ScratchDir dir("lookup_here");
  WriteShortFile(dir.path() / "velmora.exe");
  const ProgramRun run = RunIn(dir.path(), VELMORA_EXE);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output.rfind("velmora: ./velmora.exe: offset 1000:", 0), 0u) << run.output;
}

// A copy of the program laid out as an install (prefix/bin/velmora and
// prefix/share/velmora/velmora.exe) run from a folder of its own; short files
// planted in the earlier places show the order, as the file found is named.
TEST(AssetLookup, ACopiedProgramLooksHereThenBesideItselfThenInShare) {
  ScratchDir dir("lookup_copy");
  const fs::path prefix = dir.path() / "prefix";
  const fs::path program = prefix / "bin" / "velmora";
  const fs::path work = dir.path() / "work";
  fs::create_directories(program.parent_path());
  fs::create_directories(work);
  fs::copy_file(VELMORA_EXE, program);

  // Nothing anywhere: one line naming every place, and not the build's file.
  ProgramRun run = RunIn(work, program);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, "velmora: no asset file velmora.exe in ./velmora.exe, " +
                            (prefix / "bin/velmora.exe").string() + ", " +
                            (prefix / "share/velmora/velmora.exe").string() +
                            " (name one with --assets FILE, or make one with: velmora-assets "
                            "build velmora.exe)\n");

  struct Case {
    fs::path plant;     // a short file here, on top of what the cases before planted
    std::string named;  // the file the refusal names
  };
  const std::vector<Case> cases = {
      {prefix / "bin/velmora.exe", (prefix / "bin/velmora.exe").string()},
      {work / "velmora.exe", "./velmora.exe"},
  };
  fs::create_directories(prefix / "share/velmora");
  fs::create_symlink(kBuiltAssetFile, prefix / "share/velmora/velmora.exe");
  run = RunIn(work, program);
  EXPECT_EQ(run.status, 3) << run.output;
  for (const Case& c : cases) {
    WriteShortFile(c.plant);
    run = RunIn(work, program);
    EXPECT_EQ(run.status, 2) << c.plant << "\n" << run.output;
    EXPECT_EQ(run.output.rfind("velmora: " + c.named + ": offset 1000:", 0), 0u) << run.output;
  }
}

}  // namespace
}  // namespace velmora::testing
