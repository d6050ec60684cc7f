#include "pc/pc.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "pc/halt.h"

namespace pc {
namespace {

// The BIOS's own IRQ 0 handler, in force until a program takes the timer:
// it only acknowledges the interrupt (the DOS clock is of no interest here).
void BiosTimerTick(void* context) { static_cast<Pc*>(context)->Out8(0x20, 0x20); }

}  // namespace

Pc::Pc(PcConfig config)
    : config_(std::move(config)),
      memory_(kExtendedStart + kExtendedSize),
      font_(LoadVgaFont()),
      gf1_(config_.gusPort),
      protectedVector_{BiosTimerTick, this},
      realVector_{BiosTimerTick, this} {
  config_.lowMemoryFree = std::min(config_.lowMemoryFree, kMaxLowMemory);
  maskAtStart_ = pic_.mask;
  files_.names = config_.files;
  files_.contents = std::move(config_.fileBytes);
  VgaSetMode(vga_, 0x03);
}

Pc::~Pc() = default;

void Pc::RestoreAtExit() { pic_.mask = maskAtStart_; }

// --- time -------------------------------------------------------------------

Ticks Pc::NextEventTime() const {
  if (retraceEdge_ <= now_) retraceEdge_ = NextRetraceEdge(now_);
  Ticks next = std::min(pit_.nextIrq, retraceEdge_);
  if (const auto key = KeyboardNextEvent(keyboard_)) next = std::min(next, *key);
  return next;
}

void Pc::HandleEventsAt(Ticks t) {
  now_ = t;
  KeyboardAdvance(keyboard_, t);
  if (pit_.nextIrq <= t) {
    pic_.irq0Requested = true;  // a second edge before it is taken merges with the first
    pit_.nextIrq += pit_.divisor;
  }
  // Only the retrace edge NextEventTime found can be a retrace's start: none
  // lies between now and it.
  const uint64_t n = t == retraceEdge_ ? RetraceNumberAt(t) : frame_;
  if (n > frame_ && RetraceStart(n) == t) {
    frame_ = n;
    gf1_.AdvanceTo(t);  // keeps the sound stream flowing while the program waits
    const ShownImage* shown = nullptr;
    if (host_->WantsImages()) {
      PresentVga(vga_, font_, image_);
      shown = &image_;
    }
    host_->Retrace(frame_, t, shown);
  }
  DeliverInterrupts();
}

void Pc::DeliverInterrupts() {
  while (interruptsEnabled_ && !inInterrupt_ && PicIrq0Deliverable(pic_)) {
    PicAcknowledgeIrq0(pic_);
    // The processor enters the handler with interrupts off and IRET restores them.
    inInterrupt_ = true;
    interruptsEnabled_ = false;
    protectedVector_.routine(protectedVector_.context);
    interruptsEnabled_ = true;
    inInterrupt_ = false;
  }
}

void Pc::RunUntil(Ticks target) {
  for (;;) {
    const Ticks next = NextEventTime();
    if (next > target) break;
    HandleEventsAt(next);
  }
  now_ = std::max(now_, target);
}

// Where emulated time runs to on the real clock, from `wanted` (where the
// program's wait would take it). A program that polls keeps up with the host
// only to within kRealTimeSlack: the host oversleeping a wait must not carry
// it past the short retrace it was waiting for. Further behind (its own work,
// a busy host), it catches up at once, and misses what it did not watch for;
// only key events are never skipped (see KeyboardStopPoint).
Ticks Pc::RealTimeTarget(Ticks wanted) const {
  const Ticks real = config_.realTime->Now();
  return KeyboardStopPoint(keyboard_, now_, real > wanted + kRealTimeSlack ? real : wanted);
}

void Pc::CatchUp() {
  if (inInterrupt_) return;  // a handler runs at the moment its interrupt came
  if (config_.realTime != nullptr) RunUntil(RealTimeTarget(now_));
  DeliverInterrupts();
  CheckStop();
}

namespace {

// "0.2", "4", "12.35": to the hundredth (a retrace is 14 ms), without trailing zeros.
std::string Seconds(Ticks t) {
  const uint64_t cs = (TicksToMicros(t) + 5000) / 10000;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02llu", static_cast<unsigned long long>(cs / 100),
                static_cast<unsigned long long>(cs % 100));
  std::string seconds = text;
  seconds.erase(seconds.find_last_not_of('0') + 1);
  if (seconds.back() == '.') seconds.pop_back();
  return seconds;
}

}  // namespace

void Pc::CheckStop() const {
  if (config_.stopSignal != nullptr) {
    if (const int signal = config_.stopSignal->load(std::memory_order_relaxed); signal != 0) {
      const bool term = signal == SIGTERM;
      throw MachineHalt(term ? HaltReason::Terminated : HaltReason::Interrupted,
                        "stopped after " + Seconds(now_) + " emulated seconds (" +
                            (term ? "terminated" : "interrupted") + ")");
    }
  }
  if (config_.timeLimit != 0 && now_ >= config_.timeLimit) {
    throw MachineHalt(HaltReason::TimeLimit,
                      "stopped after " + Seconds(now_) + " emulated seconds (time limit)");
  }
}

void Pc::Idle() {
  if (inInterrupt_) return;
  // A loop that spins on the keyboard port waits for the next key.
  if (lastReadPort_ == 0x60) {
    if (KeyboardWait(keyboard_, now_)) return;
    if (KeyboardExhausted(keyboard_)) {
      CheckStop();  // a terminal's read cut short by a signal leaves no key either
      throw MachineHalt(HaltReason::KeysRanOut,
                        "the keys ran out (see --answers) while the program waits for a key press");
    }
  }
  const Ticks next = NextEventTime();
  if (config_.realTime != nullptr) {
    config_.realTime->WaitUntil(next);
    RunUntil(RealTimeTarget(next));
    gf1_.AdvanceTo(now_);  // the audio device takes sound in small steps: keep it fed
  } else {
    RunUntil(next);
  }
  DeliverInterrupts();
  CheckStop();
}

// --- ports ------------------------------------------------------------------

uint8_t Pc::InputStatus() const {
  // Bit 3: vertical retrace; bit 0: display disabled (also set during retrace).
  return InRetrace(now_) ? 0x09 : 0x00;
}

uint8_t Pc::In8(uint16_t port) {
  CatchUp();
  lastReadPort_ = port;
  if (gf1_.Claims(port)) {
    gf1_.AdvanceTo(now_);
    return gf1_.In8(port);
  }
  switch (port) {
    case 0x20:
    case 0x21: return PicRead(pic_, port);
    case 0x60: KeyboardRead(keyboard_, now_); return keyboard_.data;
    case 0x3DA: return InputStatus();
    case 0x3C4:
    case 0x3C5:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
    case 0x3CE:
    case 0x3CF:
    case 0x3D4:
    case 0x3D5: return VgaRead(vga_, port);
    default: return 0xFF;  // nothing answers: the bus floats high
  }
}

void Pc::Out8(uint16_t port, uint8_t value) {
  lastReadPort_ = kNoPort;  // a program that writes is not spinning on a read
  if (gf1_.Write8At(now_, port, value)) return;
  switch (port) {
    case 0x20:
    case 0x21:
      PicWrite(pic_, port, value);
      DeliverInterrupts();
      return;
    case 0x40:
    case 0x43: PitWrite(pit_, port, value, now_); return;
    case 0x60: keyboard_.data = value; return;
    case 0x3C4:
    case 0x3C5:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
    case 0x3CE:
    case 0x3CF:
    case 0x3D4:
    case 0x3D5: VgaWrite(vga_, port, value); return;
    default: return;
  }
}

uint16_t Pc::In16(uint16_t port) {
  if (gf1_.Claims(port)) {
    CatchUp();
    lastReadPort_ = port;
    gf1_.AdvanceTo(now_);
    return gf1_.In16(port);
  }
  const uint8_t low = In8(port);
  return static_cast<uint16_t>(low | In8(static_cast<uint16_t>(port + 1)) << 8);
}

void Pc::Out16(uint16_t port, uint16_t value) {
  lastReadPort_ = kNoPort;
  if (gf1_.Write16At(now_, port, value)) return;
  Out8(port, static_cast<uint8_t>(value));
  Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// --- interrupts -------------------------------------------------------------

bool Pc::DisableInterrupts() {
  const bool was = interruptsEnabled_;
  interruptsEnabled_ = false;
  return was;
}

void Pc::RestoreInterrupts(bool enabled) {
  interruptsEnabled_ = enabled;
  if (enabled) DeliverInterrupts();
}

velmora::TimerVector Pc::GetTimerVector(velmora::CpuMode mode) {
  return mode == velmora::CpuMode::Protected ? protectedVector_ : realVector_;
}

void Pc::SetTimerVector(velmora::CpuMode mode, velmora::TimerVector vector) {
  (mode == velmora::CpuMode::Protected ? protectedVector_ : realVector_) = vector;
}

// --- BIOS and DOS -----------------------------------------------------------

void Pc::SetVideoMode(uint8_t mode) {
  lastReadPort_ = kNoPort;
  VgaSetMode(vga_, mode);
}

void Pc::DosPrintString(const char* text) {
  std::string printed;
  for (const char* p = text; *p != '$'; ++p) {
    printed += *p;
    if (VgaTextMode(vga_)) VgaTeletype(vga_, static_cast<uint8_t>(*p));
  }
  host_->Console(printed);
}

bool Pc::DosOpen(const char* name, uint8_t accessMode, uint16_t& handle) {
  (void)accessMode;  // every file is opened read-only; the program never writes
  return DosFilesOpen(files_, name, handle);
}

bool Pc::DosClose(uint16_t handle) { return DosFilesClose(files_, handle); }

bool Pc::DosRead(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
                 uint16_t& bytesRead) {
  // Real-mode addresses reach at most FFFF:FFFF, inside the memory array.
  const uint32_t linear = (uint32_t{segment} << 4) + offset;
  return DosFilesRead(files_, handle, &memory_[linear], count, bytesRead);
}

bool Pc::DosSeek(uint16_t handle, uint8_t method, uint16_t offsetHigh, uint16_t offsetLow,
                 uint32_t& position) {
  const uint32_t raw = uint32_t{offsetHigh} << 16 | offsetLow;
  // From the start the offset is unsigned; from the current position or the end, signed.
  const int64_t offset = method == 0 ? int64_t{raw} : int64_t{static_cast<int32_t>(raw)};
  return DosFilesSeek(files_, handle, method, offset, position);
}

// --- memory -----------------------------------------------------------------

velmora::MemoryLayout Pc::Memory() const {
  return {kConventionalTop - config_.lowMemoryFree, kConventionalTop, kExtendedStart,
          kExtendedStart + kExtendedSize};
}

uint8_t* Pc::Linear(uint32_t address) {
  return address < memory_.size() ? memory_.data() + address : nullptr;
}

uint32_t Pc::LinearOf(const void* pointer) const {
  const auto* p = static_cast<const uint8_t*>(pointer);
  const uint8_t* base = memory_.data();
  if (p < base || p >= base + memory_.size()) return velmora::kNotLinear;
  return static_cast<uint32_t>(p - base);
}

void Pc::ScreenWrite(uint32_t offset, const uint8_t* source, uint32_t count) {
  VgaScreenWrite(vga_, offset, source, count);
}

void Pc::ScreenRead(uint32_t offset, uint8_t* destination, uint32_t count) {
  VgaScreenRead(vga_, offset, destination, count);
}

void Pc::Report(const velmora::Happening& happening) { host_->Happening(now_, happening); }

}  // namespace pc
