// Truecolour PNG files: screenshots of the window, after scaling.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// rgb: 3 bytes per pixel, row by row. Returns an error message, empty on success.
std::string WriteRgbPng(const std::string& path, uint32_t width, uint32_t height,
                        const uint8_t* rgb);

}  // namespace host
