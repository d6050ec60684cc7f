#include "host/window_host.h"

#include "pc/halt.h"

namespace host {

WindowHost::WindowHost(WindowLinks links, uint16_t startScene, pc::PcHost* inner)
    : links_(std::move(links)), startScene_(startScene), inner_(inner) {}

void WindowHost::Attach(pc::Pc& machine) {
  machine_ = &machine;
  machine.SetHost(this);
  links_.clock.Restart(machine.Now());
  machine.SetTimeSource(&links_.clock);
}

bool WindowHost::WantsImages() const {
  return live_ || (inner_ != nullptr && inner_->WantsImages());
}

void WindowHost::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (inner_ != nullptr) inner_->Retrace(frame, at, image);
  if (live_) {
    if (retraces_ > 0) liveTicks_ += at - lastLiveAt_;
    lastLiveAt_ = at;
    ++retraces_;
    if (image != nullptr && links_.mailbox.Post(*image)) {
      ++posted_;
      links_.wake();
    }
  }
  if (machine_ != nullptr) {
    for (const uint8_t code : links_.keys.TakeAll()) machine_->PressKey(code);
  }
  if (links_.stop.Take()) {
    throw pc::MachineHalt(pc::HaltReason::StoppedByUser, "the window was closed");
  }
}

void WindowHost::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (inner_ != nullptr) inner_->Happening(at, happening);
  if (startScene_ == 0) return;
  using Kind = velmora::Happening::Kind;
  if (happening.kind == Kind::PlayerStart && live_) SkipAhead();
  if (happening.kind == Kind::SceneStart && happening.scene == startScene_ && !live_) GoLive();
}

void WindowHost::Console(std::string_view text) {
  if (inner_ != nullptr) inner_->Console(text);
}

void WindowHost::SkipAhead() {
  live_ = false;
  if (links_.audio != nullptr) links_.audio->Halt();
  if (machine_ != nullptr) machine_->SetTimeSource(nullptr);
}

void WindowHost::GoLive() {
  live_ = true;
  retraces_ = 0;  // the figures cover the real-time part only
  if (links_.audio != nullptr) links_.audio->Resume();
  if (machine_ != nullptr) {
    links_.clock.Restart(machine_->Now());
    machine_->SetTimeSource(&links_.clock);
  }
}

}  // namespace host
