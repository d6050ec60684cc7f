/*
 * Passes every host call on unchanged to the next host and watches the start-up along the way.
 * Console text is gathered into the current line, and the last non-blank line is kept as the
 * question. Each console call also notes how many scripted keys had been typed by then, and
 * RanOutLine uses that count to list the keys typed after the question. When the player starts,
 * the port it was given is compared with the card's port, and a mismatch is reported once.
 */
#include "app/start_up_watch.h"

#include <cstdio>
#include <utility>

#include "app/fail.h"

namespace app {
namespace {

std::string Hex(uint16_t port) {
  char text[8];
  // Prints upper-case hex with an h suffix, so 0x220 gives "220h". Eight bytes hold any 16-bit
  // value, its h and the terminator.
  std::snprintf(text, sizeof text, "%Xh", port);
  return text;
}

}  // namespace

StartUpWatch::StartUpWatch(pc::PcHost* next, uint16_t cardPort, const host::ScriptedKeys* scripted,
                           std::function<void()> beforeSaying)
    : next_(next),
      cardPort_(cardPort),
      scripted_(scripted),
      beforeSaying_(std::move(beforeSaying)) {}

std::string KeyName(char key) {
  switch (key) {
    case ' ': return "space";
    case '\r':
    case '\n': return "Enter";
    case '\x1b': return "Esc";
    default: return std::string(1, key);
  }
}

std::string StartUpWatch::RanOutLine() const {
  if (scripted_ == nullptr) return {};
  std::string line = question_.empty()
                         ? std::string("--answers ran out while the program waits for a key")
                         : "--answers ran out at the question \"" + question_ + "\"";
  // Keys typed since the question appeared are the ones it ignored. With Typed() "Y2X" and 2 keys
  // typed before the question, only X is listed.
  const std::string_view ignored = scripted_->Typed().substr(keysBeforeQuestion_);
  if (ignored.empty()) return line + "; no key was left for it";
  line += "; it ignored:";
  for (const char key : ignored) {
    line += ' ';
    line += KeyName(key);
  }
  return line;
}

bool StartUpWatch::WantsImages() const { return next_ != nullptr && next_->WantsImages(); }

void StartUpWatch::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (next_ != nullptr) next_->Retrace(frame, at, image);
}

void StartUpWatch::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (next_ != nullptr) next_->Happening(at, happening);
  if (happening.kind != velmora::Happening::Kind::PlayerStart || player_ == nullptr) return;
  // Checked only when the player has the card enabled; saidPort_ limits the message to the first
  // such start.
  if (!saidPort_ && player_->GusEnabled == 1 && player_->GusBasePort != cardPort_) {
    saidPort_ = true;
    if (beforeSaying_) beforeSaying_();
    Fail("no sound card answers at " + Hex(player_->GusBasePort) + "; the card is at " +
         Hex(cardPort_) + " (--gus-port); the show goes on silent");
  }
}

void StartUpWatch::Console(std::string_view text) {
  if (next_ != nullptr) next_->Console(text);
  for (const char c : text) {
    if (c == '\n') {
      line_.clear();
    } else if (c != '\r') {
      line_ += c;
    }
  }
  // The keys given from here on are the ones this text's question sees.
  const size_t end = line_.find_last_not_of(' ');
  // A blank line, as right after a newline, keeps the previous question.
  if (end != std::string::npos) question_ = line_.substr(0, end + 1);
  if (scripted_ != nullptr) keysBeforeQuestion_ = scripted_->Typed().size();
}

}  // namespace app
