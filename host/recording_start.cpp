#include "host/recording_start.h"

namespace host {

RecordingStart::RecordingStart(uint16_t startScene, pc::PcHost* inner, pc::AudioSink* sound)
    : startScene_(startScene), inner_(inner) {
  sound_.to = sound;
  if (startScene_ == 0) Begin();
}

void RecordingStart::Begin() {
  if (catchUp_) catchUp_();  // the sound before this moment is dropped
  recording_ = true;
  sound_.open = true;
}

bool RecordingStart::WantsImages() const {
  return recording_ && inner_ != nullptr && inner_->WantsImages();
}

void RecordingStart::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (recording_ && inner_ != nullptr) inner_->Retrace(frame, at, image);
}

void RecordingStart::Happening(pc::Ticks at, const velmora::Happening& happening) {
  using Kind = velmora::Happening::Kind;
  if (!recording_) {
    if (happening.kind == Kind::PlayerStart) playerStartAt_ = at;
    if (happening.kind == Kind::PlayerStop) playerStartAt_.reset();
    if (happening.kind != Kind::SceneStart || happening.scene != startScene_) return;
    Begin();
    if (playerStartAt_ && inner_ != nullptr)
      inner_->Happening(*playerStartAt_, {Kind::PlayerStart});
  }
  if (inner_ != nullptr) inner_->Happening(at, happening);
}

void RecordingStart::Console(std::string_view text) {
  if (inner_ != nullptr) inner_->Console(text);
}

}  // namespace host
