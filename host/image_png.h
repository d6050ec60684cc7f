// A shown image as a PNG, palette-indexed at the image's own size: how
// `--frames` writes every frame and F12 in the window the current one.
#pragma once

#include <filesystem>

#include "pc/vga_presenter.h"

namespace host {

// Throws std::runtime_error "PATH: problem" when the file cannot be written.
void WriteImagePng(const std::filesystem::path& path, const pc::ShownImage& image);

}  // namespace host
