// velmora-assets: builds the default asset file and lists, checks and
// extracts any asset file. Each subcommand is one entry of kCommands.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "tools/asset_builder.h"
#include "tools/asset_check.h"
#include "tools/asset_extract.h"
#include "tools/asset_file_io.h"
#include "tools/asset_list.h"

namespace {

using Action = std::function<int()>;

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
    return 0;
  };
}

Action DeclareList(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  return [file] {
    for (const std::string& line : velmora::tools::ListAssetFile(velmora::tools::ReadWholeFile(*file))) std::puts(line.c_str());
    return 0;
  };
}

Action DeclareCheck(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  return [file] {
    const auto problems = velmora::tools::CheckAssetFile(velmora::tools::ReadWholeFile(*file));
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", velmora::tools::FormatProblem(*file, p).c_str());
    if (problems.empty()) std::printf("%s: ok\n", file->c_str());
    return problems.empty() ? 0 : 1;
  };
}

Action DeclareExtract(CLI::App& sub) {
  auto file = std::make_shared<std::string>();
  auto dir = std::make_shared<std::string>();
  sub.add_option("FILE", *file, "asset file")->required();
  sub.add_option("DIR", *dir, "folder for the extracted files")->required();
  return [file, dir] {
    for (const auto& path : velmora::tools::ExtractAssetFile(velmora::tools::ReadWholeFile(*file), *dir)) std::puts(path.c_str());
    return 0;
  };
}

const std::vector<Command> kCommands{
    {"build", "write the default asset file", DeclareBuild},
    {"list", "list the items of an asset file and their state", DeclareList},
    {"check", "validate an asset file against the layout", DeclareCheck},
    {"extract", "write pictures and height maps as PNG, objects as OBJ, the module as MOD", DeclareExtract},
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"velmora-assets: the Velmora asset file tool"};
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, Action>> actions;
  for (const Command& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.help);
    actions.emplace_back(sub, c.declare(*sub));
  }
  CLI11_PARSE(app, argc, argv);
  try {
    for (auto& [sub, action] : actions) {
      if (sub->parsed()) return action();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-assets: %s\n", e.what());
    return 1;
  }
  return 1;
}
