// The window and what is drawn in it: the shown image scaled to 4:3 with
// black bars, presented with vsync where the display offers it.
#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/view_scaling.h"
#include "pc/vga_presenter.h"

namespace host {

struct ViewSettings {
  ScaleMode scale = ScaleMode::Sharp;
  bool fullscreen = false;
  int32_t width = 960;
  int32_t height = 720;
  std::string title = "Velmora";
};

class SdlView {
 public:
  // SDL's video subsystem must be up. Throws std::runtime_error when no
  // window can be made.
  explicit SdlView(const ViewSettings& settings);
  ~SdlView();
  SdlView(const SdlView&) = delete;
  SdlView& operator=(const SdlView&) = delete;

  void Show(const pc::ShownImage& image);  // the image to draw from now on
  [[nodiscard]] bool HasImage() const { return source_ != nullptr; }
  void Draw();
  // Writes what the last Draw put in the picture's rectangle (call before
  // Present). Returns an error message, empty on success.
  std::string SaveShot(const std::string& path);
  void Present();
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  // The display's refresh rate, 60 when it does not say.
  [[nodiscard]] int32_t RefreshHz() const;
  [[nodiscard]] const char* RendererName() const;
  [[nodiscard]] bool HasVsync() const { return vsync_; }

 private:
  SDL_Texture* StageTexture(uint32_t w, uint32_t h);

  ScaleMode scale_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;
  SDL_Texture* stage_ = nullptr;
  uint32_t sourceW_ = 0, sourceH_ = 0;
  uint32_t stageW_ = 0, stageH_ = 0;
  bool vsync_ = false;
  ViewRect lastDest_;
  std::vector<uint32_t> argb_;
};

}  // namespace host
