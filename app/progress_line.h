// How far a long headless recording has got, for a user at a terminal: one
// line on stderr, rewritten in place about five times a second, e.g.
// "velmora: scene 3, 84.2 emulated seconds, 41% of the show". The share is
// the player's position in the song, which paces the scenes.
#pragma once

#include <cstdint>
#include <functional>

#include "music/player.h"
#include "pc/pc_host.h"

namespace app {

class ProgressLine final : public pc::PcHost {
 public:
  // `inner` gets every call; `beforeFirst` runs before the line is first
  // drawn (it ends the console's open line on the same terminal).
  ProgressLine(pc::PcHost* inner, std::function<void()> beforeFirst);

  // The player whose song position is the share of the show (null: none yet).
  void Watch(const velmora::PlayerState* player) { player_ = player; }
  // Takes the line off the terminal (console text or the run's end comes).
  void Erase();

  [[nodiscard]] bool WantsImages() const override;
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

 private:
  void Draw(pc::Ticks at);

  pc::PcHost* inner_;
  std::function<void()> beforeFirst_;
  const velmora::PlayerState* player_ = nullptr;
  uint16_t scene_ = 0;
  uint64_t lastDrawMicros_ = 0;  // host time
  bool drawn_ = false;           // ever drawn
  bool shown_ = false;           // on the terminal now
};

}  // namespace app
