// Watches a run's start-up on its way to the recorder or the window: the
// questions on the console and the keys a script gave them, and the port the
// player was told. It says once, on stderr, when the port answered is not
// where the emulated card is (the show then plays silent, as the original
// did), and words the line for scripted answers that ran out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/key_sources.h"
#include "music/player.h"
#include "pc/pc_host.h"

namespace app {

class StartUpWatch final : public pc::PcHost {
 public:
  // next: where everything goes on to (may be null); cardPort: where the
  // emulated card answers; scripted: the --answers keys, if any;
  // beforeSaying: ends the console's line before a line on stderr.
  StartUpWatch(pc::PcHost* next, uint16_t cardPort, const host::ScriptedKeys* scripted,
               std::function<void()> beforeSaying);

  // The player whose port the questions set, looked at when it starts (null: none).
  void Follow(const velmora::PlayerState* player) { player_ = player; }
  // The line for a run whose scripted keys ran out: the question left
  // waiting and the keys it ignored. Empty without a script.
  [[nodiscard]] std::string RanOutLine() const;

  [[nodiscard]] bool WantsImages() const override;
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

 private:
  pc::PcHost* next_;
  uint16_t cardPort_;
  const host::ScriptedKeys* scripted_;
  std::function<void()> beforeSaying_;
  const velmora::PlayerState* player_ = nullptr;
  std::string line_;      // the console's current line
  std::string question_;  // the last line printed, its trailing blanks cut
  size_t keysBeforeQuestion_ = 0;
  bool saidPort_ = false;
};

// How a key of --answers is named in a message: itself, or "space", "Enter", "Esc".
std::string KeyName(char key);

}  // namespace app
