// Scene five: a swirl, a tunnel, the swirl again (each a 256x256 picture
// mapped through the PolarMap), then two still pictures; one SyncFlag event
// ends each of the five phases.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "scenes/scene_context.h"
#include "scenes/texel_places.h"

namespace velmora {

// One period of the swirl's radial ripple, 38 radius steps.
inline constexpr std::array<int8_t, 38> kRipplePeriod = {
    4,  8,  12,  14,  16,  18,  18,  20,  20,  20,  20,  18,  18,  16,  14,  12,  8,  4,  0,
    -4, -8, -12, -14, -16, -18, -18, -20, -20, -20, -20, -18, -18, -16, -14, -12, -8, -4, 0};

// Indexed by the radius v: 14 periods are stored, a byte index reaches the first 256.
inline constexpr size_t kRippleWaveEntries = 14 * kRipplePeriod.size();
extern const std::array<int8_t, kRippleWaveEntries> RippleWave;

// Shared by the three animated phases and never reset: swirl frames step it
// down, tunnel frames up.
struct FlowState {
  uint8_t FlowPhase = 0;
};

struct Texel {
  uint8_t row;
  uint8_t column;
};

inline Texel SwirlTexel(uint8_t u, uint8_t v, uint8_t flowPhase) {
  const auto ripple = static_cast<uint8_t>(RippleWave[v]);  // signed, added modulo 256
  return {static_cast<uint8_t>(v + ripple + flowPhase), static_cast<uint8_t>(u + v + flowPhase)};
}

inline Texel TunnelTexel(uint8_t u, uint8_t v, uint8_t flowPhase) {
  return {static_cast<uint8_t>(u + flowPhase), static_cast<uint8_t>(v - flowPhase)};
}

// Each rule's texels at phase 0, and how a phase moves them all: the rules
// add the phase to rows and columns alike wherever the pixel lies.
TexelPlaces SwirlPlaces(const uint8_t* polarMap);
TexelPlaces TunnelPlaces(const uint8_t* polarMap);
TexelMove SwirlMove(uint8_t flowPhase);
TexelMove TunnelMove(uint8_t flowPhase);

// One frame each after the end of a retrace, every pixel drawn; the places
// are the rule's own (SwirlPlaces, TunnelPlaces).
void DrawSwirlFrame(Machine& machine, const uint8_t* texels, const TexelPlaces& swirlPlaces,
                    FlowState& state);
void DrawTunnelFrame(Machine& machine, const uint8_t* texels, const TexelPlaces& tunnelPlaces,
                     FlowState& state);

// The whole scene on the given phase; returns after five SyncFlag events.
void RunPolarFlows(SceneContext& context, FlowState& state);

// The scene as the demo runs it, on the program's own state.
void PolarFlows(SceneContext& context);

}  // namespace velmora
