/*
 * Wraps another host, passes every retrace, happening and console call on to it, and draws a
 * progress line on stderr once the first scene has started. A scene start updates the scene
 * number. Retraces redraw the line at most every 200 ms of host time. Console text first erases
 * the line, so the two never share a terminal row.
 */
#include "app/progress_line.h"

#include <chrono>
#include <cstdio>

#include "music/module_state.h"

namespace app {
namespace {

constexpr uint64_t kRedrawMicros = 200000;

// Uses the steady clock, so a change to the wall clock cannot stall or rush the redraws.
uint64_t HostMicros() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

}  // namespace

ProgressLine::ProgressLine(pc::PcHost* inner, std::function<void()> beforeFirst)
    : inner_(inner), beforeFirst_(std::move(beforeFirst)) {}

bool ProgressLine::WantsImages() const { return inner_ != nullptr && inner_->WantsImages(); }

void ProgressLine::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (inner_ != nullptr) inner_->Retrace(frame, at, image);
  if (scene_ == 0) return;  // nothing to say during the questions
  const uint64_t now = HostMicros();
  // The first draw is never held back. After that, a retrace 150,000 µs after the last draw is
  // skipped, and one at 200,000 µs or more redraws.
  if (drawn_ && now - lastDrawMicros_ < kRedrawMicros) return;
  lastDrawMicros_ = now;
  Draw(at);
}

void ProgressLine::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (happening.kind == velmora::Happening::Kind::SceneStart) scene_ = happening.scene;
  if (inner_ != nullptr) inner_->Happening(at, happening);
}

void ProgressLine::Console(std::string_view text) {
  Erase();
  if (inner_ != nullptr) inner_->Console(text);
}

void ProgressLine::Draw(pc::Ticks at) {
  if (!drawn_ && beforeFirst_) beforeFirst_();
  drawn_ = true;
  shown_ = true;
  const double seconds = static_cast<double>(pc::TicksToMicros(at)) / 1e6;
  std::fprintf(stderr, "\rvelmora: scene %u, %.1f emulated seconds", scene_, seconds);
  // A song length of zero would divide by zero, so the share is left off in that case.
  if (player_ != nullptr && player_->module.SongLength > 0) {
    const double rows =
        player_->timing.playingOrder * double{velmora::kPatternRows} + player_->timing.playingRow;
    // With SongLength 10 at order 4, row 0, the rows divide to 4/10 and print as 40%. Any share
    // above 1 is clamped to 100%.
    const double share = rows / (player_->module.SongLength * double{velmora::kPatternRows});
    std::fprintf(stderr, ", %.0f%% of the show", 100.0 * (share < 1.0 ? share : 1.0));
  }
  std::fputs("\033[K", stderr);  // the rest of a longer line before
  std::fflush(stderr);
}

void ProgressLine::Erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace app
