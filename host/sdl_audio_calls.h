// SDL's audio functions, taken from the library the first time sound is
// wanted. A program that only renders to a file then never loads SDL and the
// forty libraries it brings, which were half of velmora-mod's start-up.
#pragma once

#include <SDL.h>

namespace host {

struct SdlAudioCalls {
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_LockAudioDevice) LockAudioDevice;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
  decltype(&SDL_NewAudioStream) NewAudioStream;
  decltype(&SDL_FreeAudioStream) FreeAudioStream;
  decltype(&SDL_AudioStreamPut) AudioStreamPut;
  decltype(&SDL_AudioStreamGet) AudioStreamGet;
  decltype(&SDL_AudioStreamFlush) AudioStreamFlush;
  decltype(&SDL_AudioStreamClear) AudioStreamClear;
};

// The functions, loaded once (the same library a window already uses).
// Throws std::runtime_error naming the library when it cannot be loaded.
const SdlAudioCalls& SdlAudio();

}  // namespace host
