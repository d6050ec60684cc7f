#include "pc/happening_text.h"

#include <cstdio>

namespace pc {

std::string HappeningText(const velmora::Happening& h) {
  using Kind = velmora::Happening::Kind;
  char text[96];
  switch (h.kind) {
    case Kind::SyncRaised:
      std::snprintf(text, sizeof text, "sync order=%u row=%u channel=%u", h.order, h.row,
                    h.channel);
      break;
    case Kind::SceneStart: std::snprintf(text, sizeof text, "scene-start scene=%u", h.scene); break;
    case Kind::SceneEnd: std::snprintf(text, sizeof text, "scene-end scene=%u", h.scene); break;
    case Kind::PlayerStart: std::snprintf(text, sizeof text, "player-start"); break;
    case Kind::PlayerStop: std::snprintf(text, sizeof text, "player-stop"); break;
  }
  return text;
}

}  // namespace pc
