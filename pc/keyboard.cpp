#include "pc/keyboard.h"

#include <algorithm>

#include "pc/scan_codes.h"

namespace pc {

namespace {

void Latch(Keyboard& kb, uint8_t code) {
  kb.data = code;
  kb.unread = true;
}

}  // namespace

bool KeyboardWait(Keyboard& kb, Ticks now) {
  if (!kb.scheduled.empty()) return false;
  if (!kb.typedAhead.empty()) {
    Latch(kb, kb.typedAhead.front());
    kb.typedAhead.pop_front();
    return true;
  }
  if (kb.source == nullptr || kb.sourceEmpty) return false;
  const std::optional<uint8_t> make = kb.source->NextKey();
  if (!make) {
    kb.sourceEmpty = true;
    return false;
  }
  kb.typedAhead.push_back(BreakCode(*make));
  if (!kb.firstKeyTaken) {
    kb.firstKeyTaken = true;
    kb.scheduled.push_back({now + kKeyHoldTicks, *make});
    return false;
  }
  Latch(kb, *make);
  return true;
}

bool KeyboardExhausted(const Keyboard& kb) {
  return kb.sourceEmpty && kb.scheduled.empty() && kb.typedAhead.empty();
}

void KeyboardAdvance(Keyboard& kb, Ticks now) {
  while (!kb.scheduled.empty() && kb.scheduled.front().at <= now) {
    kb.data = kb.scheduled.front().code;
    kb.scheduled.pop_front();
    kb.unread = true;
  }
}

void KeyboardRead(Keyboard& kb, Ticks now) {
  kb.unread = false;
  kb.lastRead = now;
}

Ticks KeyboardStopPoint(const Keyboard& kb, Ticks now, Ticks target) {
  const std::optional<Ticks> key = KeyboardNextEvent(kb);
  if (!key || *key > target) return target;
  // A program that has not polled for a second is not waiting for keys.
  const bool polling = kb.lastRead && now - *kb.lastRead < kPitHz;
  if (kb.unread && polling) return std::max(now, *key - 1);
  return *key;
}

void KeyboardPress(Keyboard& kb, Ticks now, uint8_t code) {
  Ticks at = now;
  if (!kb.scheduled.empty()) at = std::max(at, kb.scheduled.back().at + kLiveKeyGapTicks);
  kb.scheduled.push_back({at, code});
}

}  // namespace pc
