// The PC's 17 MB of memory, zero at power-up. Taken from calloc so that the
// pages a program never touches cost nothing: a song player uses a few
// hundred kilobytes of it, and faulting in all of it took longer than the
// song's first seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace pc {

class ZeroedMemory {
 public:
  explicit ZeroedMemory(size_t size)
      : bytes_(static_cast<uint8_t*>(std::calloc(size, 1))), size_(size) {
    if (!bytes_) throw std::bad_alloc();
  }

  uint8_t* data() { return bytes_.get(); }
  [[nodiscard]] const uint8_t* data() const { return bytes_.get(); }
  [[nodiscard]] size_t size() const { return size_; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  size_t size_;
};

}  // namespace pc
