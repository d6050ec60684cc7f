#include "host/sdl_audio_calls.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace host {
namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

template <typename Function>
void Take(void* library, const char* name, Function& function) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    throw std::runtime_error(std::string(kLibrary) + " has no " + name);
  }
  function = reinterpret_cast<Function>(symbol);
}

SdlAudioCalls Load() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) throw std::runtime_error(std::string("cannot load ") + dlerror());
  SdlAudioCalls c{};
  Take(library, "SDL_InitSubSystem", c.InitSubSystem);
  Take(library, "SDL_QuitSubSystem", c.QuitSubSystem);
  Take(library, "SDL_GetError", c.GetError);
  Take(library, "SDL_OpenAudioDevice", c.OpenAudioDevice);
  Take(library, "SDL_PauseAudioDevice", c.PauseAudioDevice);
  Take(library, "SDL_CloseAudioDevice", c.CloseAudioDevice);
  Take(library, "SDL_LockAudioDevice", c.LockAudioDevice);
  Take(library, "SDL_UnlockAudioDevice", c.UnlockAudioDevice);
  Take(library, "SDL_NewAudioStream", c.NewAudioStream);
  Take(library, "SDL_FreeAudioStream", c.FreeAudioStream);
  Take(library, "SDL_AudioStreamPut", c.AudioStreamPut);
  Take(library, "SDL_AudioStreamGet", c.AudioStreamGet);
  Take(library, "SDL_AudioStreamFlush", c.AudioStreamFlush);
  Take(library, "SDL_AudioStreamClear", c.AudioStreamClear);
  return c;  // the library stays loaded for the process's life
}

}  // namespace

const SdlAudioCalls& SdlAudio() {
  static const SdlAudioCalls calls = Load();
  return calls;
}

}  // namespace host
