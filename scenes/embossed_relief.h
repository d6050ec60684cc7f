// Scene one: a relief of height maps lit by a circling light, drawn in the
// unchained 320x400 mode; two maps rise into it and sink again on the music's
// events, then a 320x400 closing picture is shown and faded out.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "scenes/scene_context.h"

namespace velmora {

inline constexpr uint32_t kReliefWidth = 320;
inline constexpr uint32_t kReliefHeight = 200;
inline constexpr uint32_t kMapBytes = kReliefWidth * kReliefHeight;
inline constexpr uint32_t kClosingHeight = 400;
inline constexpr uint32_t kClosingBytes = kReliefWidth * kClosingHeight;
inline constexpr uint32_t kScreenRowBytes = 80;  // a 320-pixel row spread over four planes
inline constexpr uint32_t kReliefTopRow = 100;   // relief row 0 is screen row 100
inline constexpr uint8_t kRiseTop = 80;
inline constexpr uint32_t kFadeSteps = 250;

// The six buffers, in the order they are taken from the arena.
struct ReliefMaps {
  uint8_t* HeightField;  // the combined heights of the frame
  uint8_t* BaseMap;
  uint8_t* RiseMapA;  // replaced by SpareMap when stage 3 ends
  uint8_t* RiseMapB;
  uint8_t* SpareMap;
  uint8_t* ClosingPicture;  // 320x400
};

// The scene's variables; they live as long as the program.
struct ReliefState {
  uint8_t ReliefStage = 0;  // timeline stage 0 to 7, moved on by each event
  uint8_t RiseA = 0;        // added to every height of RiseMapA, modulo 256
  uint8_t RiseB = 0;
  uint32_t LightPhase = 0;  // 4 per frame; modulo 1024 it indexes the light path
  int16_t LightX = 0;
  int16_t LightY = 0;
  std::array<uint8_t, 768> ReliefPalette{};
  std::array<uint8_t, 768> PicturePalette{};
  std::array<uint16_t, 768> FadeLevels{};
};

// Moves the rises as the current stage asks: stage 1 raises map A; 3 lowers A
// while B rises twice as fast, then puts the spare map in A's place; 5 lowers B
// while the new A rises; the even stages hold. Returns false in stage 7, where
// the loop ends without drawing.
bool ReliefStageStep(ReliefState& state, const ReliefMaps& maps);

// LightX and LightY from LightPhase: the light's place on its path.
void PlaceLight(ReliefState& state);

// The height field: per pixel the highest of the base and the two raised maps.
void CombineHeights(const ReliefMaps& maps, uint8_t riseA, uint8_t riseB);

// The colour of relief pixel (x, y) for height slopes gx, gy and the light.
inline uint8_t ReliefColour(int32_t x, int32_t y, int32_t gx, int32_t gy, int16_t lightX,
                            int16_t lightY) {
  const auto falloff = [](int32_t slope, int32_t distance) {
    const int32_t off = slope - distance;
    const int32_t level = 127 - (off < 0 ? -off : off);
    return static_cast<uint32_t>(level < 0 ? 0 : level);
  };
  const uint32_t ix = falloff(gx, x - lightX);
  const uint32_t iy = falloff(gy, y - lightY);
  return static_cast<uint8_t>((ix * iy) / 64);
}

// Lights the height field into the visible screen: every pixel but the outer
// border, each by the slopes around it and its distance from the light.
void DrawRelief(Machine& machine, const uint8_t* heightField, int16_t lightX, int16_t lightY);

// One of the 250 fade steps: every level loses its palette component; the
// high bytes go to the DAC.
void FadeStep(Machine& machine, ReliefState& state);

// The whole scene on the given variables; returns after eight SyncFlag events.
void RunEmbossedRelief(SceneContext& context, ReliefState& state);

// The scene as the demo runs it, on the program's own state.
void EmbossedRelief(SceneContext& context);

}  // namespace velmora
