// The emulated PC: clock, port bus, PIC, PIT, keyboard, VGA, DOS and BIOS
// services, conventional and extended memory. It implements the machine
// interface the demo is written against.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "pc/clock.h"
#include "pc/dos_files.h"
#include "pc/gf1_chip.h"
#include "pc/keyboard.h"
#include "pc/pc_host.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/vga.h"
#include "pc/vga_font.h"
#include "pc/vga_presenter.h"
#include "pc/zeroed_memory.h"

namespace pc {

inline constexpr uint32_t kConventionalTop = 0xA0000;  // 640 KB
inline constexpr uint32_t kExtendedStart = 0x100000;
inline constexpr uint32_t kExtendedSize = 16u << 20;
// DOS, the extender and the interrupt table keep the first 64 KB: 589,824
// bytes are the most the PC can give, and what it gives unless told less.
inline constexpr uint32_t kMaxLowMemory = kConventionalTop - 0x10000;
inline constexpr uint32_t kDefaultLowMemory = kMaxLowMemory;
// How far emulated time may trail the host's clock while the program polls.
inline constexpr Ticks kRealTimeSlack = kPitHz / 500;

struct PcConfig {
  uint32_t lowMemoryFree = kDefaultLowMemory;
  std::map<std::string, std::string> files;               // DOS name -> host path
  std::map<std::string, std::vector<uint8_t>> fileBytes;  // DOS name -> contents (before `files`)
  TimeSource* realTime = nullptr;                         // null: the virtual clock
  Ticks timeLimit = 0;       // stop after this much emulated time (0: never)
  uint16_t gusPort = 0x220;  // where the sound card answers
  // A signal number a handler stored (0: none yet): the run stops, as at the
  // time limit, at the next moment the PC checks it. Null: never.
  const std::atomic<int>* stopSignal = nullptr;
};

class Pc final : public velmora::Machine {
 public:
  explicit Pc(PcConfig config);
  ~Pc() override;
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  void SetHost(PcHost* host) { host_ = host; }
  void SetKeySource(KeySource* source) { keyboard_.source = source; }
  // A key went down or up (set-1 make or break code) just now, outside any
  // script: the window's keyboard. It reaches port 60h at the current emulated time.
  void PressKey(uint8_t code) { KeyboardPress(keyboard_, now_, code); }
  // Changes what drives emulated time from here on (null: the virtual clock);
  // the new source must read the current emulated time as its own now.
  void SetTimeSource(TimeSource* source) { config_.realTime = source; }
  void SetAudioSink(AudioSink* sink) { gf1_.SetSink(sink); }
  void SetOutputStage(const Gf1OutputStage& stage) { gf1_.SetOutputStage(stage); }
  // Renders the card's output up to now (the end of a run, or a host that
  // wants its audio early).
  void FlushAudio() { gf1_.AdvanceTo(now_); }
  const Gf1Chip& GetGf1() const { return gf1_; }
  // The exit path of the DOS extender: interrupt-controller masks as found.
  void RestoreAtExit();

  Ticks Now() const { return now_; }
  uint64_t FramesShown() const { return frame_; }
  const Vga& GetVga() const { return vga_; }
  const Pic& GetPic() const { return pic_; }

  // velmora::Machine
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint16_t In16(uint16_t port) override;
  void Out16(uint16_t port, uint16_t value) override;
  void Idle() override;
  bool DisableInterrupts() override;
  void RestoreInterrupts(bool enabled) override;
  velmora::TimerVector GetTimerVector(velmora::CpuMode mode) override;
  void SetTimerVector(velmora::CpuMode mode, velmora::TimerVector vector) override;
  void SetVideoMode(uint8_t mode) override;
  void DosPrintString(const char* text) override;
  bool DosOpen(const char* name, uint8_t accessMode, uint16_t& handle) override;
  bool DosClose(uint16_t handle) override;
  bool DosRead(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
               uint16_t& bytesRead) override;
  bool DosSeek(uint16_t handle, uint8_t method, uint16_t offsetHigh, uint16_t offsetLow,
               uint32_t& position) override;
  velmora::MemoryLayout Memory() const override;
  uint8_t* Linear(uint32_t address) override;
  uint32_t LinearOf(const void* pointer) const override;
  void ScreenWrite(uint32_t offset, const uint8_t* source, uint32_t count) override;
  void ScreenRead(uint32_t offset, uint8_t* destination, uint32_t count) override;
  void Report(const velmora::Happening& happening) override;

  // Lets emulated time run to `target`, handling every event on the way at
  // its own moment. Exposed for tests and for the host's pacing.
  void RunUntil(Ticks target);

 private:
  Ticks NextEventTime() const;
  void HandleEventsAt(Ticks t);
  void DeliverInterrupts();
  void CatchUp();
  Ticks RealTimeTarget(Ticks wanted) const;
  // Ends the run (MachineHalt) when the time limit struck or a stop signal came.
  void CheckStop() const;
  uint8_t InputStatus() const;

  PcConfig config_;
  Ticks now_ = 0;
  // The next retrace edge after now_, kept until now_ reaches it: the program
  // asks for the next event far more often than edges pass.
  mutable Ticks retraceEdge_ = 0;
  uint64_t frame_ = 0;
  bool interruptsEnabled_ = true;
  bool inInterrupt_ = false;
  static constexpr uint32_t kNoPort = 0x10000;
  uint32_t lastReadPort_ = kNoPort;
  uint8_t maskAtStart_;

  ZeroedMemory memory_;
  Pic pic_;
  Pit pit_;
  Keyboard keyboard_;
  Vga vga_;
  VgaFont font_;
  ShownImage image_;
  DosFiles files_;
  Gf1Chip gf1_;
  velmora::TimerVector protectedVector_;
  velmora::TimerVector realVector_;
  PcHost defaultHost_;
  PcHost* host_ = &defaultHost_;
};

}  // namespace pc
