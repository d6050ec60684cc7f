#include "render3d/transform.h"

#include "render3d/trig_tables.h"

namespace velmora {
namespace {

// Angles index the tables directly; masking keeps a stray angle inside them.
int32_t Sin8(int16_t angle) { return SinTab8[static_cast<uint16_t>(angle) & 1023u]; }
int32_t Cos8(int16_t angle) { return CosTab8[static_cast<uint16_t>(angle) & 1023u]; }

int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }
int16_t Add16(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

}  // namespace

Matrix8 BuildMatrix(const Angles& objectAngles) {
  const int32_t sa = Sin8(objectAngles[0]), ca = Cos8(objectAngles[0]);
  const int32_t sb = Sin8(objectAngles[1]), cb = Cos8(objectAngles[1]);
  const int32_t sc = Sin8(objectAngles[2]), cc = Cos8(objectAngles[2]);
  Matrix8 r{};
  r.m[0][0] = Low16((cc * cb) >> 8);
  r.m[0][1] = Low16(((-sc * ca) >> 8) - ((((sa * sb) >> 8) * cc) >> 8));
  r.m[0][2] = Low16(((sa * sc) >> 8) - ((((sb * cc) >> 8) * ca) >> 8));
  r.m[1][0] = Low16((cb * sc) >> 8);
  r.m[1][1] = Low16(((cc * ca) >> 8) - ((((sa * sb) >> 8) * sc) >> 8));
  r.m[1][2] = Low16(((-sa * cc) >> 8) - ((((sb * sc) >> 8) * ca) >> 8));
  r.m[2][0] = Low16(sb);
  r.m[2][1] = Low16((sa * cb) >> 8);
  r.m[2][2] = Low16((ca * cb) >> 8);
  return r;
}

Vector16 Rotate(const Matrix8& matrix, const Vector16& v) {
  // Elements stay within +-512 and inputs within 16 bits: the sums fit 32 bits.
  const auto row = [&](int i) {
    const int32_t sum = matrix.m[i][0] * v.x + matrix.m[i][1] * v.y + matrix.m[i][2] * v.z;
    return Low16(sum >> 8);
  };
  return Vector16{row(0), row(1), row(2)};
}

Vector16 RotateLight(const Triple16& lightVector, const Angles& lightAngles) {
  const int32_t sd = Sin8(lightAngles[0]), cd = Cos8(lightAngles[0]);
  const int32_t se = Sin8(lightAngles[1]), ce = Cos8(lightAngles[1]);
  const int32_t sf = Sin8(lightAngles[2]), cf = Cos8(lightAngles[2]);
  const int32_t x = lightVector[0], y = lightVector[1], z = lightVector[2];
  const int32_t x1 = Low16((cf * x - sf * y) >> 8);
  const int32_t y1 = Low16((sf * x + cf * y) >> 8);
  const int32_t x2 = Low16((ce * x1 - se * z) >> 8);
  const int32_t z2 = Low16((se * x1 + ce * z) >> 8);
  const int32_t y3 = Low16((cd * y1 - sd * z2) >> 8);
  const int32_t z3 = Low16((sd * y1 + cd * z2) >> 8);
  return Vector16{Low16(x2), Low16(y3), Low16(z3)};
}

void TransformVertices(const ObjectView& object, const Matrix8& matrix, const RenderParams& params,
                       std::span<Vector16> screenVertex) {
  const int16_t distance = object.distance;
  for (std::size_t i = 0; i < object.vertexCount; ++i) {
    Vector16 v = object.Vertex(i);
    v = {Add16(v.x, params.pivot[0]), Add16(v.y, params.pivot[1]), Add16(v.z, params.pivot[2])};
    v = Rotate(matrix, v);
    v = {Add16(v.x, params.offset[0]), Add16(v.y, params.offset[1]),
         Add16(Add16(v.z, params.offset[2]), distance)};
    // z is the divisor; a vertex at z <= 0 never reaches a filler (faces
    // with any vertex at z <= 30 are dropped), so it is not divided by.
    Vector16 projected{0, 0, v.z};
    if (v.z > 0) {
      projected.x = Low16((v.x * 256) / v.z);
      projected.y = Low16((v.y * 256) / v.z);
    }
    screenVertex[i] = projected;
  }
}

void RotateNormals(const ObjectView& object, const Matrix8& matrix,
                   std::span<Vector16> rotatedNormals) {
  for (std::size_t i = 0; i < object.vertexCount; ++i) {
    rotatedNormals[i] = Rotate(matrix, object.VertexNormal(i));
  }
}

int32_t LightDot(const Vector16& normal, const Vector16& light) {
  // Each product fits 32 bits, their sum need not: it wraps, through unsigned.
  const uint32_t sum = static_cast<uint32_t>(normal.x * light.x) +
                       static_cast<uint32_t>(normal.y * light.y) +
                       static_cast<uint32_t>(normal.z * light.z);
  return static_cast<int32_t>(sum);
}

void ComputeVertexLight(const ObjectView& object, const Vector16& light,
                        std::span<int32_t> vertexLight) {
  for (std::size_t i = 0; i < object.vertexCount; ++i) {
    vertexLight[i] = LightDot(object.VertexNormal(i), light);
  }
}

namespace {
// (-dot) >> 18, the negation wrapping like the 32-bit register it was.
int32_t Intensity(int32_t dot) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(dot)) >> 18;
}
}  // namespace

uint8_t FlatColour(const Vector16& faceNormal, const Vector16& light, uint8_t baseColour) {
  int32_t intensity = Intensity(LightDot(faceNormal, light));
  if (intensity < 0) intensity = 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(intensity) + baseColour);
}

uint8_t GouraudIntensity(int32_t vertexLight, uint8_t baseColour) {
  int32_t intensity = Intensity(vertexLight);
  if (intensity < 1) intensity = 1;
  return static_cast<uint8_t>(static_cast<uint32_t>(intensity) + baseColour);
}

}  // namespace velmora
