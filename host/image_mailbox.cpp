#include "host/image_mailbox.h"

#include <cstring>
#include <utility>

namespace host {
namespace {

bool SameImage(const pc::ShownImage& a, const pc::ShownImage& b) {
  return a.width == b.width && a.height == b.height && std::strcmp(a.mode, b.mode) == 0 &&
         a.palette == b.palette && a.pixels == b.pixels;
}

}  // namespace

bool ImageMailbox::Post(const pc::ShownImage& image) {
  if (anyPosted_ && SameImage(image, lastPosted_)) return false;
  lastPosted_ = image;
  anyPosted_ = true;
  const std::lock_guard<std::mutex> lock(mutex_);
  newest_ = image;
  fresh_ = true;
  return true;
}

bool ImageMailbox::TakeNewest(pc::ShownImage& into) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!fresh_) return false;
  std::swap(into, newest_);
  fresh_ = false;
  return true;
}

}  // namespace host
