// velmora-assets: builds the default asset file, lists, checks, extracts and
// packs any asset file. Each subcommand is one entry of kCommands.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/fail.h"
#include "app/option_values.h"
#include "assets/asset_extract.h"
#include "assets/asset_file_io.h"
#include "assets/asset_list.h"
#include "assets/asset_pack.h"
#include "assets/object_preview.h"
#include "default_show/asset_builder.h"
#include "demo/asset_file_check.h"

namespace {

using Action = std::function<int()>;

using app::Fail;
using app::kExitFailure;
using app::kExitOk;
using app::kExitUsage;
using app::ProgramName;

// A subcommand: its name, its help, and a function that declares its options
// on the CLI11 subcommand and returns what to run once they are parsed.
struct Command {
  const char* name;
  const char* help;
  // Called once per subcommand before parsing. The options it declares write into objects that the
  // returned Action shares, so the Action sees the parsed values.
  std::function<Action(CLI::App&)> declare;
};

// The first kAssetFileSize bytes of the file: all that the layout reads,
// however long the file is.
std::vector<uint8_t> ReadLayout(const std::string& file) {
  return velmora::ReadAssetFile(file, velmora::kAssetFileSize);
}

Action DeclareBuild(CLI::App& sub) {
  // CLI11 writes through a reference to the bound string, and the returned lambda must read that
  // same string after parsing. A shared_ptr keeps it alive once this function returns, where a
  // local would dangle.
  auto out = std::make_shared<std::string>();
  sub.add_option("OUT", *out, "file to write")->required();
  return [out] {
    velmora::tools::WriteWholeFile(*out, velmora::tools::BuildDefaultAssetFile());
    return kExitOk;
  };
}

Action DeclareList(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  return [file] {
    // Each line of the listing goes to stdout on its own line.
    for (const std::string& line : velmora::tools::ListAssetFile(ReadLayout(*file))) {
      std::puts(line.c_str());
    }
    return kExitOk;
  };
}

Action DeclareCheck(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  return [file] {
    const std::vector<uint8_t> bytes = ReadLayout(*file);
    // A longer file is told by its size, not read through.
    std::error_code error;
    // The error_code overload does not throw; if the size cannot be read, the count of bytes
    // actually read is used instead.
    const uint64_t size = std::filesystem::file_size(*file, error);
    // The real size is passed apart from the bytes, so a file longer than the layout is judged by
    // its size without being read through.
    const auto problems = velmora::CheckAssetFile(bytes, error ? bytes.size() : size,
                                                  velmora::CheckScope::WholeLayout);
    for (const auto& p : problems) {
      std::fprintf(stderr, "%s\n", velmora::FormatProblem(*file, p).c_str());
    }
    if (problems.empty()) std::printf("%s: ok\n", file->c_str());
    // Problems go to stderr, and any problem at all makes the exit status a failure.
    return problems.empty() ? kExitOk : kExitFailure;
  };
}

Action DeclareExtract(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  auto dir = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  sub.add_option("DIR", *dir, "folder for the extracted files")->required();
  return [file, dir] {
    const velmora::tools::Extraction done =
        velmora::tools::ExtractAssetFile(ReadLayout(*file), *dir);
    for (const auto& path : done.written) std::puts(path.c_str());
    // Each item left out gets a line as check words it; what could be written was.
    for (const auto& p : done.skipped) {
      std::fprintf(stderr, "%s\n", velmora::FormatProblem(*file, p).c_str());
    }
    // Any skipped item fails the run, even though the files that were written stay on disk.
    return done.skipped.empty() ? kExitOk : kExitFailure;
  };
}

Action DeclarePack(CLI::App& sub) {
  auto dir = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  sub.add_option("DIR", *dir, "folder laid out as extract writes it")->required();
  sub.add_option("OUT", *out, "asset file to write")->required();
  return [dir, out] {
    velmora::tools::WriteWholeFile(*out, velmora::tools::PackAssetFolder(*dir));
    return kExitOk;
  };
}

// Three comma-separated whole numbers from lo to hi into a triple.
CLI::Option* AddTriple(CLI::App& sub, const std::string& name, std::array<int16_t, 3>& triple,
                       int lo, int hi, const std::string& what, const std::string& help) {
  // For --angles with 0 and 1023 this gives "three angles from 0 to 1023, separated by commas".
  const std::string wanted = "three " + what + " from " + std::to_string(lo) + " to " +
                             std::to_string(hi) + ", separated by commas";
  return app::AddReadOption(
      sub, name, wanted,
      [&triple, lo, hi](const std::string& text) {
        // Writes the triple only when all three values parse and are in range, so a bad entry
        // leaves the defaults untouched.
        const auto values = app::ReadWholeNumbers(text, 3, lo, hi);
        if (!values) return false;
        for (size_t i = 0; i < 3; ++i) triple[i] = static_cast<int16_t>((*values)[i]);
        return true;
      },
      help);
}

// The offset of an item in the asset file.
CLI::Option* AddOffset(CLI::App& sub, const std::string& name, std::optional<uint32_t>& offset,
                       const std::string& help) {
  return app::AddReadOption(
             sub, name, "a byte offset from 0 to 4294967295",
             [&offset](const std::string& text) {
               // The range check up to UINT32_MAX keeps the cast below lossless, and offset is
               // written only on success.
               const auto value = app::ReadWholeNumber(text, 0, UINT32_MAX);
               if (value) offset = static_cast<uint32_t>(*value);
               return value.has_value();
             },
             help)
      ->type_name("OFFSET");
}

Action DeclarePreview(CLI::App& sub) {
  auto options = std::make_shared<velmora::tools::PreviewOptions>();
  // References into the shared object, so every option below binds to a field that the action
  // later reads.
  velmora::tools::PreviewOptions& o = *options;
  velmora::tools::PreviewSettings& settings = o.settings;
  // A positional argument that is not marked required.
  sub.add_option("ASSETFILE", o.assetFile, "asset file that the offsets below refer to");
  auto* object = AddOffset(sub, "--object", o.objectOffset, "an object item of ASSETFILE");
  sub.add_option("--obj", o.objFile,
                 "a Wavefront OBJ file instead, converted as the builder lays out objects")
      ->excludes(object);
  AddTriple(sub, "--angles", settings.angles, 0, 1023, "angles",
            "A,B,C: objectAngles about X, Y, Z (0..1023; default 0,0,0)");
  AddTriple(sub, "--light-angles", settings.lightAngles, 0, 1023, "angles",
            "D,E,F: lightAngles (0..1023; default 0,0,0)");
  AddTriple(sub, "--offset", settings.offset, -32768, 32767, "whole numbers",
            "X,Y,Z: added to every rotated vertex (default 0,0,0)");
  app::AddReadOption(
      sub, "--distance", "a distance from -32768 to 32767",
      [&settings](const std::string& text) {
        const auto value = app::ReadWholeNumber(text, -32768, 32767);
        if (value) settings.distance = static_cast<int16_t>(*value);
        return value.has_value();
      },
      "D: written into the header (default: the stored distance)");
  app::AddWholeNumberOption(
      sub, "--shading", settings.shading, 0, 4, "a shading number",
      "S: 0 Flat, 1 Gouraud, 2 PlanarMap, 3 EnvMapHalf, 4 EnvMap (default 0)");
  AddOffset(sub, "--texture", o.textureOffset,
            "a 256x256 picture item, set as envTexture and mapTexture (default: a "
            "checkerboard)");
  auto* background =
      app::AddWholeNumberOption(sub, "--background", settings.background, 0, 255, "a palette index",
                                "INDEX: fill the frame with this palette index first (default 0)");
  AddOffset(sub, "--background-picture", o.backgroundPictureOffset,
            "a 320x200 picture item to draw over")
      ->excludes(background);
  AddOffset(sub, "--palette", o.paletteOffset,
            "the picture whose palette colours the PNG (default: the texture's, else the "
            "background picture's, else a grey ramp)");
  sub.add_option("--png", o.pngFile, "FILE: the picture as a palette-indexed PNG");
  sub.add_option("--raw", o.rawFile,
                 "FILE: the 64,000 palette indices exactly as the renderer left them");
  return [options] {
    velmora::tools::RunPreview(*options);
    return kExitOk;
  };
}

// This order sets the order of the help entries, of the actions vector and of the names listed by
// UsageProblem.
const std::vector<Command> kCommands{
    {"build", "write the default asset file", DeclareBuild},
    {"list", "list the items of an asset file and their state", DeclareList},
    {"check", "validate an asset file against the layout", DeclareCheck},
    {"extract", "write pictures and height maps as PNG, objects as OBJ, the module as MOD",
     DeclareExtract},
    {"pack",
     "make an asset file from a folder of PNG, OBJ and MOD files named as extract names them",
     DeclarePack},
    {"preview", "render an object into a 320x200 PNG (and/or raw indices)", DeclarePreview},
};

// CLI11 says only that a command is required when the first word is none of
// ours; name the word and the commands instead.
std::string UsageProblem(CLI::App& app, int argc, char** argv, const CLI::ParseError& e) {
  // Falls back to CLI11's own message when there is no first word, when the first word is an
  // option, or when a subcommand was recognised and the error lies inside it.
  if (argc < 2 || argv[1][0] == '-' || !app.get_subcommands().empty()) return e.what();
  std::string names;
  // Joins the names with commas, so a first word of lst gives "'lst' is not a command (build,
  // list, check, extract, pack, preview)".
  for (const Command& c : kCommands) names += std::string(names.empty() ? "" : ", ") + c.name;
  return std::string("'") + argv[1] + "' is not a command (" + names + ")";
}

}  // namespace

int Run(int argc, char** argv) {
  CLI::App app{"velmora-assets: the Velmora asset file tool", ProgramName()};
  app::AddVersionFlag(app);
  // Exactly one subcommand must be given, or parsing fails.
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, Action>> actions;
  for (const Command& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.help);
    // Each subcommand's options are declared now, before parsing, and the Action that reads them
    // is kept alongside the subcommand.
    actions.emplace_back(sub, c.declare(*sub));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, as every other refusal: what is wrong with the command line.
    Fail(UsageProblem(app, argc, argv, e));
    return kExitUsage;
  }
  try {
    for (auto& [sub, action] : actions) {
      // Runs the action of the one subcommand that was parsed and returns its status.
      if (sub->parsed()) return action();
    }
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitFailure;
  }
  // Reached only if no subcommand reports being parsed.
  return kExitFailure;
}

int main(int argc, char** argv) { return app::RunMain(Run, argc, argv); }
