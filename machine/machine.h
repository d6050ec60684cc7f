// The platform as the demo sees it: a 386 PC under DOS with a DOS extender.
// Everything above it (services, music, render3d, scenes, demo) reaches the
// hardware and the operating system only through this interface.
#pragma once

#include <cstdint>

namespace velmora {

// A protected-mode interrupt handler: the routine and the data it works on.
struct TimerVector {
  void (*routine)(void* context) = nullptr;
  void* context = nullptr;
  friend bool operator==(const TimerVector&, const TimerVector&) = default;
};

// The processor mode a vector belongs to. The DOS extender keeps one IRQ 0
// vector per mode; a real-mode IRQ is passed up to the protected handler.
enum class CpuMode : uint8_t { Protected, Real };

// Something worth a line in the event log.
struct Happening {
  enum class Kind : uint8_t { SyncRaised, SceneStart, SceneEnd, PlayerStart, PlayerStop };
  Kind kind;
  uint16_t order = 0;    // SyncRaised: song position
  uint16_t row = 0;      // SyncRaised: row
  uint16_t channel = 0;  // SyncRaised: channel
  uint16_t scene = 0;    // SceneStart, SceneEnd: 1..5
};

// Where the two memory pools lie in linear addresses.
struct MemoryLayout {
  uint32_t lowStart;   // first free byte of conventional memory
  uint32_t lowEnd;     // one past the last free byte (below 1 MB)
  uint32_t highStart;  // extended memory, above 1 MB
  uint32_t highEnd;
};

inline constexpr uint32_t kNotLinear = 0xFFFFFFFFu;
inline constexpr uint32_t kScreenWindowSize = 0x10000;  // at linear 0xA0000

class Machine {
 public:
  virtual ~Machine() = default;

  // I/O ports. Port reads are poll points: interrupts that have fallen due
  // are delivered before the read.
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual uint16_t In16(uint16_t port) = 0;
  virtual void Out16(uint16_t port, uint16_t value) = 0;

  // Called by every busy-wait loop between its polls: lets emulated time run
  // on to the next thing that can change what the loop sees.
  virtual void Idle() = 0;

  // Virtual interrupt flag: Disable returns the previous state, Restore puts
  // it back (and delivers what fell due meanwhile when interrupts come on).
  virtual bool DisableInterrupts() = 0;
  virtual void RestoreInterrupts(bool enabled) = 0;
  virtual TimerVector GetTimerVector(CpuMode mode) = 0;
  virtual void SetTimerVector(CpuMode mode, TimerVector vector) = 0;

  // BIOS interrupt 10h, function 00h.
  virtual void SetVideoMode(uint8_t mode) = 0;

  // DOS interrupt 21h. Each returns true when DOS clears the carry flag
  // (success) and false when it sets it.
  virtual void DosPrintString(const char* text) = 0;  // 09h, up to the "$"
  virtual bool DosOpen(const char* name, uint8_t accessMode, uint16_t& handle) = 0;  // 3Dh
  virtual bool DosClose(uint16_t handle) = 0;                                        // 3Eh
  // 3Fh: reads into real-mode memory at segment:offset.
  virtual bool DosRead(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
                       uint16_t& bytesRead) = 0;
  // 42h: the offset comes as its high and low 16-bit halves.
  virtual bool DosSeek(uint16_t handle, uint8_t method, uint16_t offsetHigh, uint16_t offsetLow,
                       uint32_t& position) = 0;

  // Flat memory: the DOS extender's view of linear addresses.
  [[nodiscard]] virtual MemoryLayout Memory() const = 0;
  virtual uint8_t* Linear(uint32_t address) = 0;
  // The linear address of a flat pointer, or kNotLinear for memory the
  // extender did not hand out (a host buffer).
  virtual uint32_t LinearOf(const void* pointer) const = 0;

  // The 64 KB screen window at 0xA0000, through the VGA's write and read
  // paths (chain-4 or planar with the map mask, as the registers say).
  virtual void ScreenWrite(uint32_t offset, const uint8_t* source, uint32_t count) = 0;
  virtual void ScreenRead(uint32_t offset, uint8_t* destination, uint32_t count) = 0;

  // Instrumentation for the event log; costs no emulated time.
  virtual void Report(const Happening& happening) = 0;
};

}  // namespace velmora
