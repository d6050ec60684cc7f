// libpng's error and warning callbacks for the reader and the writer. libpng
// gives up by longjmp: OnError first stores its message in the std::string
// passed as the error pointer, so the caller can throw "PATH: message".
#pragma once

#include <png.h>

#include <string>

namespace pngio {

inline void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

inline void OnWarning(png_structp, png_const_charp) {}

}  // namespace pngio
