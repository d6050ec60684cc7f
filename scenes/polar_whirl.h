// Scene two: a 256x256 picture wrapped around the screen centre through the
// PolarMap, growing out as a six-pointed star and turning one step a frame.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "scenes/scene_context.h"
#include "scenes/texel_places.h"

namespace velmora {

// Per angle u, how far the picture rows are pushed outward: six lobes a turn.
extern const std::array<uint8_t, 256> PetalWave;

inline constexpr uint8_t kRevealFrames = 200;

// The scene's counters; they live as long as the program (the scene runs once).
struct WhirlState {
  uint8_t RevealLimit = 0;  // counts reveal frames up to 200
  uint8_t SpinPhase = 0;    // one step per frame, a turn every 256 frames
};

// The picture row a pixel of angle u and radius v shows; its column is
// u + SpinPhase (the spin is the frame's move of WhirlPlaces).
inline uint8_t WhirlRow(uint8_t u, uint8_t v) { return static_cast<uint8_t>(PetalWave[u] + v); }

// Each pixel's row and its column at SpinPhase 0; the spin moves columns only.
TexelPlaces WhirlPlaces(const uint8_t* polarMap);

// One frame after the end of a retrace: in a reveal frame only pixels whose
// row is at most RevealLimit are drawn. Advances SpinPhase.
void DrawWhirlFrame(Machine& machine, const uint8_t* texels, const TexelPlaces& whirlPlaces,
                    WhirlState& state, bool reveal);

// The whole scene on the given counters; returns after one SyncFlag event.
void RunPolarWhirl(SceneContext& context, WhirlState& state);

// The scene as the demo runs it, on the program's own state.
void PolarWhirl(SceneContext& context);

}  // namespace velmora
