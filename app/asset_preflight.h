// The asset file is outside input: before the demo starts, refuse what the
// player cannot play or the renderer cannot draw, with a line naming the
// file, the offset and the problem. Pictures need no check: any bytes show.
#pragma once

#include <string>

namespace velmora {

// Empty when the file can be shown, else the one-line problem.
std::string PreflightAssetFile(const std::string& path);

}  // namespace velmora
