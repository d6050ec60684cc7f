// velmora-assets: builds the default asset file, lists, checks, extracts and
// packs any asset file. Each subcommand is one entry of kCommands.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "assets/asset_extract.h"
#include "assets/asset_file_io.h"
#include "assets/asset_list.h"
#include "assets/asset_pack.h"
#include "assets/object_preview.h"
#include "default_show/asset_builder.h"
#include "demo/asset_file_check.h"

namespace {

using Action = std::function<int()>;

using app::kExitFailure;
using app::kExitOk;
using app::kExitUsage;

// A subcommand: its name, its help, and a function that declares its options
// on the CLI11 subcommand and returns what to run once they are parsed.
struct Command {
  const char* name;
  const char* help;
  std::function<Action(CLI::App&)> declare;
};

Action DeclareBuild(CLI::App& sub) {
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
    for (const std::string& line : velmora::tools::ListAssetFile(velmora::ReadAssetFile(*file))) {
      std::puts(line.c_str());
    }
    return kExitOk;
  };
}

Action DeclareCheck(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  return [file] {
    const auto problems = velmora::CheckAssetFile(velmora::ReadAssetFile(*file));
    for (const auto& p : problems) {
      std::fprintf(stderr, "%s\n", velmora::FormatProblem(*file, p).c_str());
    }
    if (problems.empty()) std::printf("%s: ok\n", file->c_str());
    return problems.empty() ? kExitOk : kExitFailure;
  };
}

Action DeclareExtract(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  auto dir = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  sub.add_option("DIR", *dir, "folder for the extracted files")->required();
  return [file, dir] {
    const std::vector<uint8_t> bytes = velmora::ReadAssetFile(*file);
    for (const auto& path : velmora::tools::ExtractAssetFile(bytes, *dir)) std::puts(path.c_str());
    return kExitOk;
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

// Three comma-separated numbers into a triple, range-checked by CLI11.
CLI::Option* AddTriple(CLI::App& sub, const char* name, std::vector<int>& values, int lo, int hi,
                       const char* help) {
  return sub.add_option(name, values, help)->delimiter(',')->expected(3)->check(CLI::Range(lo, hi));
}

std::array<int16_t, 3> Triple(const std::vector<int>& values) {
  std::array<int16_t, 3> t{0, 0, 0};
  for (size_t i = 0; i < values.size() && i < 3; ++i) t[i] = static_cast<int16_t>(values[i]);
  return t;
}

Action DeclarePreview(CLI::App& sub) {
  struct Given {
    velmora::tools::PreviewOptions options;
    uint32_t object = 0, texture = 0, backgroundPicture = 0, palette = 0;
    int distance = 0, shading = 0, background = 0;
    std::vector<int> angles, lightAngles, offset;
  };
  auto g = std::make_shared<Given>();
  sub.add_option("ASSETFILE", g->options.assetFile, "asset file that the offsets below refer to");
  auto* object = sub.add_option("--object", g->object, "OFFSET of an object item of ASSETFILE");
  sub.add_option("--obj", g->options.objFile,
                 "a Wavefront OBJ file instead, converted as the builder lays out objects")
      ->excludes(object);
  AddTriple(sub, "--angles", g->angles, 0, 1023,
            "A,B,C: objectAngles about X, Y, Z (0..1023; default 0,0,0)");
  AddTriple(sub, "--light-angles", g->lightAngles, 0, 1023,
            "D,E,F: lightAngles (0..1023; default 0,0,0)");
  AddTriple(sub, "--offset", g->offset, -32768, 32767,
            "X,Y,Z: added to every rotated vertex (default 0,0,0)");
  auto* distance = sub.add_option("--distance", g->distance,
                                  "D: written into the header (default: the stored distance)")
                       ->check(CLI::Range(-32768, 32767));
  sub.add_option("--shading", g->shading,
                 "S: 0 Flat, 1 Gouraud, 2 PlanarMap, 3 EnvMapHalf, 4 EnvMap (default 0)")
      ->check(CLI::Range(0, 4));
  auto* texture = sub.add_option("--texture", g->texture,
                                 "OFFSET of a 256x256 picture item, set as envTexture and "
                                 "mapTexture (default: a checkerboard)");
  auto* background =
      sub.add_option("--background", g->background,
                     "INDEX: fill the frame with this palette index first (default 0)")
          ->check(CLI::Range(0, 255));
  auto* picture = sub.add_option("--background-picture", g->backgroundPicture,
                                 "OFFSET of a 320x200 picture item to draw over")
                      ->excludes(background);
  auto* palette = sub.add_option(
      "--palette", g->palette,
      "OFFSET of the picture whose palette colours the PNG (default: the texture's, else the "
      "background picture's, else a grey ramp)");
  sub.add_option("--png", g->options.pngFile, "FILE: the picture as a palette-indexed PNG");
  sub.add_option("--raw", g->options.rawFile,
                 "FILE: the 64,000 palette indices exactly as the renderer left them");
  return [g, object, distance, texture, picture, palette] {
    velmora::tools::PreviewOptions& o = g->options;
    if (*object) o.objectOffset = g->object;
    if (*texture) o.textureOffset = g->texture;
    if (*picture) o.backgroundPictureOffset = g->backgroundPicture;
    if (*palette) o.paletteOffset = g->palette;
    if (*distance) o.settings.distance = static_cast<int16_t>(g->distance);
    o.settings.shading = static_cast<int16_t>(g->shading);
    o.settings.background = static_cast<uint8_t>(g->background);
    o.settings.angles = Triple(g->angles);
    o.settings.lightAngles = Triple(g->lightAngles);
    o.settings.offset = Triple(g->offset);
    velmora::tools::RunPreview(o);
    return kExitOk;
  };
}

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
  if (argc < 2 || argv[1][0] == '-' || !app.get_subcommands().empty()) return e.what();
  std::string names;
  for (const Command& c : kCommands) names += std::string(names.empty() ? "" : ", ") + c.name;
  return std::string("'") + argv[1] + "' is not a command (" + names + ")";
}

int Run(int argc, char** argv) {
  CLI::App app{"velmora-assets: the Velmora asset file tool"};
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, Action>> actions;
  for (const Command& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.help);
    actions.emplace_back(sub, c.declare(*sub));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, as every other refusal: what is wrong with the command line.
    std::fprintf(stderr, "velmora-assets: %s\n", UsageProblem(app, argc, argv, e).c_str());
    return kExitUsage;
  }
  try {
    for (auto& [sub, action] : actions) {
      if (sub->parsed()) return action();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-assets: %s\n", e.what());
    return kExitFailure;
  }
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything Run lets through (CLI11's declarations, an allocation) still ends with one
  // line and status 1, not std::terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-assets: %s\n", e.what());
    return kExitFailure;
  }
}
