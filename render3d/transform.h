// Rotation, projection and lighting of an object's vertices and normals.
#pragma once

#include <cstdint>
#include <span>

#include "render3d/renderer.h"

namespace velmora {

// 8.8 rotation matrix, 256 standing for 1.0.
struct Matrix8 {
  int16_t m[3][3];
};

// 256 x Rz(c) . Ry(b) . Rx(a): turns about X first, then Y, then Z.
Matrix8 BuildMatrix(const Angles& objectAngles);

Vector16 Rotate(const Matrix8& matrix, const Vector16& v);

// Turns the light vector in the XY plane, then XZ, then YZ.
Vector16 RotateLight(const Triple16& lightVector, const Angles& lightAngles);

// ScreenVertex[i] = projected (sx, sy) relative to the screen centre and depth z.
void TransformVertices(const ObjectView& object, const Matrix8& matrix, const RenderParams& params,
                       std::span<Vector16> screenVertex);

void RotateNormals(const ObjectView& object, const Matrix8& matrix,
                   std::span<Vector16> rotatedNormals);

// Per vertex: the stored (unrotated) vertex normal dotted with the rotated light.
void ComputeVertexLight(const ObjectView& object, const Vector16& light,
                        std::span<int32_t> vertexLight);

// Lighting is done in the object's own frame; the light vector points the way
// the light travels, so a normal facing against it is brightest (64).
int32_t LightDot(const Vector16& normal, const Vector16& light);
uint8_t FlatColour(const Vector16& faceNormal, const Vector16& light, uint8_t baseColour);
uint8_t GouraudIntensity(int32_t vertexLight, uint8_t baseColour);

}  // namespace velmora
