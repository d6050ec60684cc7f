// Where velmora finds its asset file when --assets does not name one: the
// current folder, beside the program, the build's own file for a program run
// from its build folder, and the installed data folder, found from where the
// program lies so that a package or any install prefix works.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The places to look, in order, for a program at `program` (its full path).
std::vector<std::filesystem::path> AssetFilePlaces(const std::filesystem::path& program);

struct AssetFileSearch {
  std::string found;                // empty when no place holds the file
  std::vector<std::string> looked;  // the places tried, in order
};

// `given` (--assets) if not empty, as it is (its check says what is wrong
// with it); else the first of AssetFilePlaces that exists.
AssetFileSearch FindAssetFile(const std::string& given);

// The one line for a search that found nothing: every place it looked.
std::string AssetFileNotFoundLine(const AssetFileSearch& search);

}  // namespace app
