#include "host/sdl_view.h"

#include <SDL.h>

#include <stdexcept>

#include "host/image_colours.h"
#include "png/png_writer.h"

namespace host {
namespace {

SDL_Rect ToSdl(const ViewRect& r) { return {r.x, r.y, r.w, r.h}; }

SDL_Renderer* MakeRenderer(SDL_Window* window, bool& vsync) {
  if (SDL_Renderer* r = SDL_CreateRenderer(
          window, -1,
          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)) {
    vsync = true;
    return r;
  }
  vsync = false;
  return SDL_CreateRenderer(window, -1, 0);  // whatever there is, software included
}

}  // namespace

SdlView::SdlView(const ViewSettings& settings) : scale_(settings.scale) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
  if (window_ == nullptr) throw std::runtime_error(SDL_GetError());
  renderer_ = MakeRenderer(window_, vsync_);
  if (renderer_ == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw std::runtime_error(reason);
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

SdlView::~SdlView() {
  if (stage_ != nullptr) SDL_DestroyTexture(stage_);
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void SdlView::Show(const pc::ShownImage& image) {
  if (image.width == 0 || image.height == 0) return;
  if (source_ == nullptr || image.width != sourceW_ || image.height != sourceH_) {
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                image.width, image.height);
    if (source_ == nullptr) throw std::runtime_error(SDL_GetError());
    sourceW_ = image.width;
    sourceH_ = image.height;
  }
  ImageToArgb(image, argb_);
  SDL_UpdateTexture(source_, nullptr, argb_.data(), static_cast<int>(sourceW_ * 4));
}

SDL_Texture* SdlView::StageTexture(uint32_t w, uint32_t h) {
  if (stage_ != nullptr && stageW_ == w && stageH_ == h) return stage_;
  if (stage_ != nullptr) SDL_DestroyTexture(stage_);
  stage_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                             static_cast<int>(w), static_cast<int>(h));
  stageW_ = stage_ != nullptr ? w : 0;
  stageH_ = stage_ != nullptr ? h : 0;
  if (stage_ != nullptr) SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
  return stage_;
}

void SdlView::Draw() {
  int outW = 0;
  int outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const ScalePlan plan = PlanScale(scale_, sourceW_, sourceH_, static_cast<uint32_t>(outW),
                                   static_cast<uint32_t>(outH));
  lastDest_ = plan.dest;
  const SDL_Rect dest = ToSdl(plan.dest);
  SDL_Texture* stage = plan.stageW != 0 ? StageTexture(plan.stageW, plan.stageH) : nullptr;
  if (stage != nullptr) {
    // Whole multiples first, unfiltered, so that every source pixel stays a block of its own.
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(renderer_, stage);
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  } else {
    SDL_SetTextureScaleMode(source_, plan.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, stage != nullptr ? stage : source_, nullptr, &dest);
}

std::string SdlView::SaveShot(const std::string& path) {
  const SDL_Rect area = ToSdl(lastDest_);
  if (area.w <= 0 || area.h <= 0) return path + ": nothing shown yet";
  std::vector<uint8_t> rgb(static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * 3);
  if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, rgb.data(), area.w * 3) != 0) {
    return path + ": " + SDL_GetError();
  }
  try {
    pngio::WriteRgbPng(path, static_cast<uint32_t>(area.w), static_cast<uint32_t>(area.h), rgb);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return {};
}

void SdlView::Present() { SDL_RenderPresent(renderer_); }

void SdlView::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlView::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

int32_t SdlView::RefreshHz() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

const char* SdlView::RendererName() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
}

}  // namespace host
