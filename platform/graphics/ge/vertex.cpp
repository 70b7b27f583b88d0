// Vertex decoding (every vertex-type word), morphing, skinning, transform, lighting, texture
// coordinate generation, near-plane clipping, culling and primitive assembly; Bezier patches and the
// bounding-box test share the same path.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/graphics/ge/draw.h"
#include "platform/graphics/ge/keep.h"
#include "platform/graphics/ge/raster.h"
#include "platform/kernel/display.h"
#include "platform/kernel/memory.h"

namespace platform::ge {
namespace {

// ---- Vertex layout and decoding -----------------------------------------------------------------

struct Layout {
  // Raw format codes from the vertex type, 0 meaning the component is absent. For all but colour,
  // 1 is 8-bit and 2 is 16-bit; 3 is float, except for index, where makeLayout refuses it. Colour
  // uses 4 to 6 for 16-bit formats and 7 for 32-bit.
  uint32_t tex, colour, normal, position, weight, index;
  // Both are 1 to 8. weights is filled in even when the weight format is 0, so test weight before
  // relying on it.
  int weights, morphs;
  bool through;
  // Byte offsets from the start of one morph target. An absent component also gets 0, so presence
  // has to be read from the format code and not from the offset.
  int weightOffset, texOffset, colourOffset, normalOffset, positionOffset;
  int size;    // one morph target
  int stride;  // every morph target of a vertex
};

// Bytes of one component by format code, which serves as its alignment too.
constexpr int kSize[4] = {0, 1, 2, 4};

// Splits the vertex type into fields, then lays the components out in memory order: weights,
// texture coordinates, colour, normal, position. Each is aligned to its own component size. With
// 8-bit texture coordinates, 32-bit colour and 16-bit positions, they land at 0, 4 and 8, end at
// 14, and the size rounds up to 16.
bool makeLayout(uint32_t vt, Layout& l, std::string& error) {
  l.tex = vt & 3;
  l.colour = (vt >> 2) & 7;
  l.normal = (vt >> 5) & 3;
  l.position = (vt >> 7) & 3;
  l.weight = (vt >> 9) & 3;
  l.index = (vt >> 11) & 3;
  // The fields store the count minus one, so 0 means one weight or one morph target.
  l.weights = int((vt >> 14) & 7) + 1;
  l.morphs = int((vt >> 18) & 7) + 1;
  l.through = (vt >> 23) & 1;
  if ((l.colour != 0 && l.colour < 4) || l.index == 3) {
    char text[64];
    std::snprintf(text, sizeof text, "unknown vertex type 0x%06X", vt);
    error = text;
    return false;
  }
  int offset = 0, largest = 1;
  // Reserves bytes at the next multiple of align, which must be a power of two for the mask to
  // work: offset 2 with align 4 becomes (2 + 3) & ~3 = 4. It also tracks the largest alignment for
  // the final padding.
  auto place = [&](int align, int bytes) {
    offset = (offset + align - 1) & ~(align - 1);
    int at = offset;
    offset += bytes;
    largest = std::max(largest, align);
    return at;
  };
  l.weightOffset = l.weight ? place(kSize[l.weight], kSize[l.weight] * l.weights) : 0;
  l.texOffset = l.tex ? place(kSize[l.tex], 2 * kSize[l.tex]) : 0;
  int colourBytes = l.colour == 7 ? 4 : 2;
  l.colourOffset = l.colour ? place(colourBytes, colourBytes) : 0;
  l.normalOffset = l.normal ? place(kSize[l.normal], 3 * kSize[l.normal]) : 0;
  l.positionOffset = l.position ? place(kSize[l.position], 3 * kSize[l.position]) : 0;
  // Padding to the largest alignment keeps every component aligned in the morph target or vertex
  // that follows.
  l.size = (offset + largest - 1) & ~(largest - 1);
  l.stride = l.size * l.morphs;
  return true;
}

// Model-space attributes of one vertex.
struct Attributes {
  // Attributes must hold nothing but floats: drawBezier walks it as a flat float array starting at
  // weight[0], and decode clears it with memset.
  float weight[8];
  // Texels in through mode; otherwise the decoded values before the texture scale and offset.
  float u, v;
  float c[4];  // 0..255
  float n[3];
  float p[3];
};

// Reads component i as a signed fraction: the byte -128 gives -1.0 and 64 gives 0.5. Floats come
// through unchanged. The memcpy calls allow p to have any alignment.
float readSigned(const uint8_t* p, uint32_t format, int i) {
  switch (format) {
    case 1: return float(int8_t(p[i])) / 128.0f;
    case 2: { int16_t v; std::memcpy(&v, p + 2 * i, 2); return float(v) / 32768.0f; }
    default: { float v; std::memcpy(&v, p + 4 * i, 4); return v; }
  }
}

// With scale, 128 (or 32768 for 16 bits) becomes 1.0, so integers reach almost 2.0. Without it
// they keep their count, as through-mode texels need. Floats ignore the flag.
float readUnsigned(const uint8_t* p, uint32_t format, int i, bool scale) {
  switch (format) {
    case 1: return scale ? float(p[i]) / 128.0f : float(p[i]);
    case 2: { uint16_t v; std::memcpy(&v, p + 2 * i, 2); return scale ? float(v) / 32768.0f : float(v); }
    default: { float v; std::memcpy(&v, p + 4 * i, 4); return v; }
  }
}

// Expands a vertex colour to red, green, blue and alpha as floats from 0 to 255.
void readColour(const uint8_t* p, uint32_t format, float c[4]) {
  uint32_t abgr;
  if (format == 7) {
    std::memcpy(&abgr, p, 4);
  } else {
    uint16_t v;
    std::memcpy(&v, p, 2);
    // Vertex formats 4, 5 and 6 are the pixel formats 0, 1 and 2 of fromFormat. In format 4,
    // 0xF800 has only blue set and becomes 0xFFFF0000, so c is {0, 0, 255, 255}.
    abgr = fromFormat(format - 4, v);
  }
  for (int i = 0; i < 4; i++) c[i] = float((abgr >> (8 * i)) & 255);
}

// Reads a single morph target. Texture coordinates, colour and normal are left untouched when
// absent, so the caller must hand in a zeroed Attributes.
void decodeOne(const Layout& l, const uint8_t* p, Attributes& a) {
  for (int i = 0; i < l.weights; i++) a.weight[i] = l.weight ? readUnsigned(p + l.weightOffset, l.weight, i, true) : 0;
  if (l.tex) {
    a.u = readUnsigned(p + l.texOffset, l.tex, 0, !l.through);
    a.v = readUnsigned(p + l.texOffset, l.tex, 1, !l.through);
  }
  if (l.colour) readColour(p + l.colourOffset, l.colour, a.c);
  if (l.normal) {
    for (int i = 0; i < 3; i++) a.n[i] = readSigned(p + l.normalOffset, l.normal, i);
  }
  // Integer through positions are whole pixels and skip the fraction scaling of readSigned. Depth
  // is read unsigned, so 0xFFFF is 65535 and not -1. Float positions need no such care and take
  // the general path.
  if (l.through && l.position != 3) {
    // Screen positions: signed x and y, unsigned depth.
    const uint8_t* q = p + l.positionOffset;
    if (l.position == 1) {
      a.p[0] = float(int8_t(q[0])), a.p[1] = float(int8_t(q[1])), a.p[2] = float(q[2]);
    } else {
      int16_t x, y;
      uint16_t z;
      std::memcpy(&x, q, 2), std::memcpy(&y, q + 2, 2), std::memcpy(&z, q + 4, 2);
      a.p[0] = float(x), a.p[1] = float(y), a.p[2] = float(z);
    }
  } else {
    for (int i = 0; i < 3; i++) a.p[i] = readSigned(p + l.positionOffset, l.position, i);
  }
}

// Decodes a vertex and blends its morph targets with the morph weights.
void decode(const State& s, const Layout& l, const uint8_t* p, Attributes& out) {
  // Needed on both paths: decodeOne skips absent components, and the morph loop adds onto what is
  // here.
  std::memset(&out, 0, sizeof out);
  // A single target is taken as it is, without applying morph weight 0.
  if (l.morphs == 1) return decodeOne(l, p, out);
  // Sums every attribute over the targets, which lie l.size bytes apart. The weights are not
  // normalised: u values of 0.2 and 0.6 at weights 0.5 and 0.5 give 0.4, while weights of 1 and 1
  // would give 0.8.
  for (int m = 0; m < l.morphs; m++) {
    Attributes a{};
    decodeOne(l, p + m * l.size, a);
    float w = s.morph[m];
    for (int i = 0; i < 8; i++) out.weight[i] += a.weight[i] * w;
    out.u += a.u * w, out.v += a.v * w;
    for (int i = 0; i < 4; i++) out.c[i] += a.c[i] * w;
    for (int i = 0; i < 3; i++) out.n[i] += a.n[i] * w, out.p[i] += a.p[i] * w;
  }
}

// ---- Transform and lighting --------------------------------------------------------------------

struct Vec3 {
  float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float f) { return {a.x * f, a.y * f, a.z * f}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalize(Vec3 a) {
  float len = std::sqrt(dot(a, a));
  // A zero vector comes back unchanged, which avoids a division by zero when a vertex has no
  // normal.
  return len > 0 ? a * (1.0f / len) : a;
}

// A 4x3 matrix of the engine: rows x, y, z, translation; p' = x * row0 + y * row1 + z * row2 + row3.
inline Vec3 point43(const float* m, Vec3 p) {
  return {p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9], p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10],
          p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11]};
}
// Leaves out the translation row, so normals turn and scale with the matrix but do not move. The
// result may have any length; users that need a unit vector normalise it themselves.
inline Vec3 vector43(const float* m, Vec3 p) {
  return {p.x * m[0] + p.y * m[3] + p.z * m[6], p.x * m[1] + p.y * m[4] + p.z * m[7], p.x * m[2] + p.y * m[5] + p.z * m[8]};
}

// A vertex in clip space with its shaded attributes.
struct ClipVertex {
  // Position before the division by w. As with Attributes, the struct may hold only floats,
  // because lerp treats it as an array.
  float x, y, z, w;
  // q is 1 unless projection mapping sets it. None of the three is divided by w here or in
  // project.
  float s, t, q;
  float c[4];
  // Specular colour kept apart from c, on the same 0 to 255 scale; zero unless lighting runs with
  // separate specular.
  float sc[3];
  float fog;
};

// Reads three consecutive registers, starting at command, as x, y and z.
Vec3 regVec(const State& s, uint8_t command) { return {s.f(command), s.f(command + 1), s.f(command + 2)}; }
// Red is the low byte. The result is 0 to 1, the scale lighting works in, whereas vertex colours
// are 0 to 255.
Vec3 regColour(uint32_t rgb) {
  return {float(rgb & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float((rgb >> 16) & 255) / 255.0f};
}
Vec3 mulColour(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// The lighting registers of one draw, decoded once.
struct Lighting {
  // When false, the other fields stay zero and must not be used.
  bool on;
  // Bit 0 selects the vertex colour for ambient, bit 1 for diffuse and bit 2 for specular.
  uint32_t source;  // material colours taken from the vertex colour
  Vec3 emissive, ambientLight, ambient, diffuse, specular;
  float ambientAlpha, globalAlpha, power;
  bool reverse, separate;
  // Enabled lights are packed at the front of lights, so an index here is not the light's register
  // number: with lights 0 and 2 enabled, light 2 sits in slot 1.
  int count;
  struct Light {
    // Type 0 is directional, 2 is a spot, and other values shine from a point without a cone.
    // Computation 1 adds a specular term, and 2 raises the diffuse factor to the specular power.
    uint32_t type, computation;
    Vec3 position, direction;  // direction: towards a directional light; the spot's axis
    // Constant, linear and quadratic factors of the distance, in x, y and z.
    Vec3 attenuation;
    // cutoff is compared with a cosine, not an angle, so a larger value means a narrower cone.
    float exponent, cutoff;
    Vec3 ambient, diffuse, specular;
  } lights[4];
};

// Gathers the lighting registers once per draw, so light() neither decodes registers nor
// normalises light directions per vertex.
Lighting makeLighting(const State& s) {
  const uint32_t* g = s.reg;
  Lighting L{};
  L.on = g[cmd::kLightingEnable] & 1;
  if (!L.on) return L;
  L.source = g[cmd::kMaterialSource] & 7;
  L.emissive = regColour(g[cmd::kMaterialEmissive]);
  L.ambientLight = regColour(g[cmd::kAmbientColour]);
  L.ambient = regColour(g[cmd::kMaterialAmbient]);
  L.diffuse = regColour(g[cmd::kMaterialDiffuse]);
  L.specular = regColour(g[cmd::kMaterialSpecular]);
  L.ambientAlpha = float(g[cmd::kMaterialAlpha] & 255) / 255.0f;
  L.globalAlpha = float(g[cmd::kAmbientAlpha] & 255) / 255.0f;
  L.power = s.f(cmd::kSpecularPower);
  L.reverse = g[cmd::kReverseNormal] & 1;
  L.separate = g[cmd::kLightMode] & 1;
  for (int i = 0; i < 4; i++) {
    if (!(g[cmd::kLightEnable0 + i] & 1)) continue;
    // The slot comes from count, while the registers below are still addressed by i.
    Lighting::Light& light = L.lights[L.count++];
    uint32_t kind = g[cmd::kLightType0 + i];
    light.type = (kind >> 8) & 3, light.computation = kind & 3;
    light.position = regVec(s, uint8_t(cmd::kLightPosition0 + 3 * i));
    // A directional light keeps its direction in the position registers; the direction registers
    // are read for the other types.
    light.direction = light.type == 0 ? normalize(light.position) : normalize(regVec(s, uint8_t(cmd::kLightDirection0 + 3 * i)));
    light.attenuation = regVec(s, uint8_t(cmd::kLightAttenuation0 + 3 * i));
    light.exponent = s.f(uint8_t(cmd::kSpotExponent0 + i));
    light.cutoff = s.f(uint8_t(cmd::kSpotCutoff0 + i));
    light.ambient = regColour(g[cmd::kLightAmbient0 + 3 * i]);
    light.diffuse = regColour(g[cmd::kLightDiffuse0 + 3 * i]);
    light.specular = regColour(g[cmd::kLightSpecular0 + 3 * i]);
  }
  return L;
}

// The lit colour of a vertex at world position pos with world normal n: emissive, global ambient
// and per light ambient, diffuse and specular terms with attenuation and spot falloff.
void light(const Lighting& L, const Layout& l, const Attributes& a, Vec3 pos, Vec3 n, float out[4], float specularOut[3]) {
  // Without a vertex colour a.c holds zeros, so the material registers are used whatever the
  // source bits say.
  uint32_t source = l.colour ? L.source : 0;
  Vec3 vertexColour = {a.c[0] / 255.0f, a.c[1] / 255.0f, a.c[2] / 255.0f};
  Vec3 ambient = source & 1 ? vertexColour : L.ambient;
  // Alpha follows the ambient source alone; the diffuse and specular choices do not affect it.
  float ambientAlpha = source & 1 ? a.c[3] / 255.0f : L.ambientAlpha;
  Vec3 diffuse = source & 2 ? vertexColour : L.diffuse;
  Vec3 specular = source & 4 ? vertexColour : L.specular;
  Vec3 sum = L.emissive + mulColour(L.ambientLight, ambient);
  Vec3 specSum = {0, 0, 0};
  if (L.reverse) n = n * -1.0f;
  // World and bone matrices may have scaled the normal, and the cosines below need unit length.
  n = normalize(n);
  for (int i = 0; i < L.count; i++) {
    const Lighting::Light& light = L.lights[i];
    Vec3 dir = light.direction;
    float att = 1.0f;
    if (light.type != 0) {
      Vec3 d = light.position - pos;
      float dist = std::sqrt(dot(d, d));
      // Normalised by hand because the distance is also needed for attenuation. A vertex exactly
      // at the light keeps a zero direction, so its dot product with the normal is 0.
      dir = dist > 0 ? d * (1.0f / dist) : d;
      Vec3 k = light.attenuation;
      float den = k.x + k.y * dist + k.z * dist * dist;
      // Factors (1, 0, 0.01) at distance 10 give 1 / 2 = 0.5. The cap at 1 stops a close light
      // from growing brighter than its colour, and a denominator of zero or less counts as no
      // attenuation.
      att = den > 0 ? std::min(1.0f / den, 1.0f) : 1.0f;
      if (light.type == 2) {
        // dir runs from the vertex to the light and the axis runs outwards from the light, so the
        // sign is turned to give 1 at the centre of the cone.
        float cosine = -dot(dir, light.direction);
        // Outside the cone the light drops out entirely, its ambient term included, as att scales
        // every term. The max keeps a negative base out of pow when the cutoff itself is negative.
        att = cosine > light.cutoff ? att * std::pow(std::max(cosine, 0.0f), light.exponent) : 0.0f;
      }
    }
    float ndotl = dot(n, dir);
    float lit = std::max(ndotl, 0.0f);
    float diffuseFactor = light.computation == 2 ? std::pow(lit, L.power) : lit;
    sum = sum + (mulColour(light.ambient, ambient) + mulColour(light.diffuse, diffuse) * diffuseFactor) * att;
    // Vertices facing away get no highlight. The half vector assumes a viewer along +z for every
    // vertex, so no eye position enters.
    if (light.computation == 1 && ndotl >= 0) {
      Vec3 half = normalize(dir + Vec3{0, 0, 1});
      float f = std::pow(std::max(dot(n, half), 0.0f), L.power);
      specSum = specSum + mulColour(light.specular, specular) * (f * att);
    }
  }
  // Merged before clamping, so 0.8 diffuse plus 0.5 specular saturates at 1.0. Clearing specSum
  // keeps the same light from being returned in both outputs.
  if (!L.separate) sum = sum + specSum, specSum = {0, 0, 0};
  out[0] = std::min(sum.x, 1.0f) * 255.0f, out[1] = std::min(sum.y, 1.0f) * 255.0f, out[2] = std::min(sum.z, 1.0f) * 255.0f;
  out[3] = std::min(ambientAlpha * L.globalAlpha, 1.0f) * 255.0f;
  specularOut[0] = std::min(specSum.x, 1.0f) * 255.0f, specularOut[1] = std::min(specSum.y, 1.0f) * 255.0f, specularOut[2] = std::min(specSum.z, 1.0f) * 255.0f;
}

// Texture coordinates of a transformed vertex (texture map mode, scale and offset).
void textureCoordinates(const State& s, const Layout& l, const Attributes& a, Vec3 model, Vec3 normal, ClipVertex& v) {
  const uint32_t* g = s.reg;
  // The low two bits pick the mode; bits 8 and 9, used further down, pick the source vector for
  // projection.
  uint32_t mode = g[cmd::kTextureMapMode] & 3;
  v.q = 1.0f;
  if (mode == kMapProjection) {
    // model and normal arrive after skinning but before the world matrix.
    Vec3 src;
    switch ((g[cmd::kTextureMapMode] >> 8) & 3) {
      case kFromPosition: src = model; break;
      case kFromUv: src = {a.u, a.v, 0}; break;
      case kFromNormalizedNormal: src = normalize(normal); break;
      default: src = normal; break;
    }
    // The translation row applies to every source, normals included, and the third component
    // becomes q.
    Vec3 t = point43(s.texGen, src);
    v.s = t.x, v.t = t.y, v.q = t.z;
  } else if (mode == kMapEnvironment) {
    Vec3 n = normalize(normal);
    // Bits 0-1 and 8-9 name two lights whose position registers serve as the u and v axes. They
    // are read straight from the registers, so the lights need not be enabled.
    uint32_t lights = g[cmd::kTextureShadeLights];
    Vec3 lu = normalize(regVec(s, uint8_t(cmd::kLightPosition0 + 3 * (lights & 3))));
    Vec3 lv = normalize(regVec(s, uint8_t(cmd::kLightPosition0 + 3 * ((lights >> 8) & 3))));
    // Maps a cosine of -1 to 1 onto 0 to 1: a normal at right angles to the axis samples at 0.5.
    v.s = (1.0f + dot(lu, n)) * 0.5f;
    v.t = (1.0f + dot(lv, n)) * 0.5f;
  } else {
    // Without texture coordinates the result is just the offset. drawBezier sets tex in its layout
    // so that its generated coordinates are not dropped here.
    float u = l.tex ? a.u : 0, w = l.tex ? a.v : 0;
    v.s = u * s.f(cmd::kTexScaleU) + s.f(cmd::kTexOffsetU);
    v.t = w * s.f(cmd::kTexScaleV) + s.f(cmd::kTexOffsetV);
  }
}

// Model space to clip space with colour, texture coordinates and fog.
void transform(const State& s, const Lighting& lighting, const Layout& l, const Attributes& a, ClipVertex& v) {
  const uint32_t* g = s.reg;
  Vec3 p = {a.p[0], a.p[1], a.p[2]}, n = {a.n[0], a.n[1], a.n[2]};
  // Skinning is the weighted sum of the vertex under each bone's 12-float matrix, done before the
  // world matrix. The weights are used as given, without making them add up to 1.
  if (l.weight) {
    Vec3 sp = {0, 0, 0}, sn = {0, 0, 0};
    for (int i = 0; i < l.weights; i++) {
      const float* bone = s.bones + 12 * i;
      sp = sp + point43(bone, p) * a.weight[i];
      sn = sn + vector43(bone, n) * a.weight[i];
    }
    p = sp, n = sn;
  }
  Vec3 world = point43(s.world, p);
  Vec3 worldNormal = vector43(s.world, n);
  Vec3 eye = point43(s.view, world);
  // The projection is a full 4x4 with the translation in elements 12 to 15, so each output takes
  // every fourth element.
  const float* m = s.projection;
  v.x = eye.x * m[0] + eye.y * m[4] + eye.z * m[8] + m[12];
  v.y = eye.x * m[1] + eye.y * m[5] + eye.z * m[9] + m[13];
  v.z = eye.x * m[2] + eye.y * m[6] + eye.z * m[10] + m[14];
  v.w = eye.x * m[3] + eye.y * m[7] + eye.z * m[11] + m[15];
  // Set first because only light() writes a specular colour.
  v.sc[0] = v.sc[1] = v.sc[2] = 0;
  // Colour comes from lighting if on, else from the vertex, else from the material's ambient
  // colour and alpha.
  if (lighting.on) {
    light(lighting, l, a, world, worldNormal, v.c, v.sc);
  } else if (l.colour) {
    std::memcpy(v.c, a.c, sizeof v.c);
  } else {
    uint32_t rgb = g[cmd::kMaterialAmbient];
    v.c[0] = float(rgb & 255), v.c[1] = float((rgb >> 8) & 255), v.c[2] = float((rgb >> 16) & 255);
    v.c[3] = float(g[cmd::kMaterialAlpha] & 255);
  }
  textureCoordinates(s, l, a, p, n, v);
  // Linear in eye-space z and not clamped here: with a far value of 100 and a range of 0.02, z =
  // -75 gives 25 * 0.02 = 0.5.
  v.fog = (eye.z + s.f(cmd::kFogFar)) * s.f(cmd::kFogRange);
}

// Through mode: positions are drawing-area pixels and texture coordinates texels.
void throughVertex(const State& s, const Layout& l, const Attributes& a, ScreenVertex& v) {
  // No matrix, viewport or division applies, and a rhw of 1 on every vertex leaves no perspective.
  v.x = a.p[0], v.y = a.p[1], v.z = a.p[2], v.rhw = 1.0f;
  uint32_t size = s.reg[cmd::kTextureSize0];
  // The register holds exponents, capped at 9 for 512 texels. Sampling takes normalised
  // coordinates, so texel 64 of a 128-wide texture becomes 0.5. The texture scale and offset
  // registers play no part in this mode.
  float width = float(1 << std::min<uint32_t>(size & 15, 9)), height = float(1 << std::min<uint32_t>((size >> 8) & 15, 9));
  v.s = l.tex ? a.u / width : 0, v.t = l.tex ? a.v / height : 0, v.q = 1.0f;
  if (l.colour) {
    std::memcpy(v.c, a.c, sizeof v.c);
  } else {
    uint32_t rgb = s.reg[cmd::kMaterialAmbient];
    v.c[0] = float(rgb & 255), v.c[1] = float((rgb >> 8) & 255), v.c[2] = float((rgb >> 16) & 255);
    v.c[3] = float(s.reg[cmd::kMaterialAlpha] & 255);
  }
  v.sc[0] = v.sc[1] = v.sc[2] = 0;
  v.fog = 1.0f;
}

// Divides by w and applies the viewport. It does not check w, so drawDecoded calls it only for w >
// 0.
ScreenVertex project(const State& s, const ClipVertex& c) {
  ScreenVertex v;
  float rhw = 1.0f / c.w;
  // The screen offset is in sixteenths of a pixel. With scale 240, centre 2048 and an offset
  // register of 28928 (1808 pixels), x / w = 0 lands at 240 and x / w = 1 at 480.
  v.x = s.f(cmd::kViewportScaleX) * c.x * rhw + s.f(cmd::kViewportCentreX) - float(s.reg[cmd::kScreenOffsetX] & 0xFFFF) / 16.0f;
  v.y = s.f(cmd::kViewportScaleY) * c.y * rhw + s.f(cmd::kViewportCentreY) - float(s.reg[cmd::kScreenOffsetY] & 0xFFFF) / 16.0f;
  v.z = s.f(cmd::kViewportScaleZ) * c.z * rhw + s.f(cmd::kViewportCentreZ);
  v.rhw = rhw;
  v.s = c.s, v.t = c.t, v.q = c.q;
  std::memcpy(v.c, c.c, sizeof v.c);
  std::memcpy(v.sc, c.sc, sizeof v.sc);
  v.fog = c.fog;
  return v;
}

// Blends every float of the vertex, colour and fog included: f = 0 gives a and f = 1 gives b.
// Working before the division by w keeps the attributes linear along the edge.
ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float f) {
  ClipVertex v;
  const float* pa = &a.x;
  const float* pb = &b.x;
  float* pv = &v.x;
  for (size_t i = 0; i < sizeof(ClipVertex) / sizeof(float); i++) pv[i] = pa[i] + (pb[i] - pa[i]) * f;
  return v;
}

// ---- Primitive assembly -------------------------------------------------------------------------

// The vertices of one draw, decoded and transformed once each. The buffers keep their capacity
// from draw to draw.
struct Batch {
  RasterSetup raster;
  bool rasterise = true;  // false: a headless run will never show what this draw would write
  bool through = false;
  bool cull = false;
  bool cullClockwise = false;
  bool flat = false;
  Lighting lighting;
  // clip[i] and screen[i] belong to decoded vertex i. In through mode clip is not filled, and
  // otherwise screen[i] is not written when clip[i].w <= 0, so check visibility before reading it.
  std::vector<ClipVertex> clip;
  std::vector<ScreenVertex> screen;
  std::vector<Attributes> attrs;
  // Positions in clip and screen, in the sequence the primitive uses them; indices below holds
  // vertex numbers in console memory.
  std::vector<int> order;
  std::vector<uint32_t> indices;
};

// A replay may run inside a draw (the draw's texture is a display buffer whose drawing was kept).
Batch& scratch() {
  // Two batches, so a nested replay can resize and fill its vectors while the interrupted draw
  // still holds references into its own. Both are made on first use and stay for the life of the
  // process.
  static Batch* live = new Batch;
  static Batch* replay = new Batch;
  return keep::replaying() ? *replay : *live;
}

// Clips a triangle against the near plane (z >= -w) and draws the pieces.
void emitTriangle(const State& s, Batch& b, int i0, int i1, int i2, bool flipWinding) {
  ScreenVertex v[3];
  if (b.through) {
    v[0] = b.screen[i0], v[1] = b.screen[i1], v[2] = b.screen[i2];
  } else {
    const ClipVertex* in[3] = {&b.clip[i0], &b.clip[i1], &b.clip[i2]};
    bool inside[3];
    int count = 0;
    // The same test as visible(). Requiring w > 0 also guarantees that a vertex counted as inside
    // has a valid screen entry.
    for (int i = 0; i < 3; i++) count += inside[i] = in[i]->z >= -in[i]->w && in[i]->w > 0;
    if (count == 0) return;
    if (count < 3) {
      // Cutting a triangle with one plane leaves three corners when one vertex is inside and four
      // when two are, so four slots are enough.
      ClipVertex poly[4];
      int n = 0;
      for (int i = 0; i < 3; i++) {
        const ClipVertex& p = *in[i];
        const ClipVertex& q = *in[(i + 1) % 3];
        if (inside[i]) poly[n++] = p;
        // An edge that changes sides adds the point where z + w reaches 0. With dp = 3 and dq =
        // -1, the fraction is 3 / 4 of the way from p to q.
        if (inside[i] != inside[(i + 1) % 3]) {
          float dp = p.z + p.w, dq = q.z + q.w;
          poly[n++] = lerp(p, q, dp / (dp - dq));
        }
      }
      // Flat shading uses the triangle's last vertex, taken from the input because clipping may
      // have removed it from poly.
      if (b.flat) {
        for (int i = 0; i < n; i++) std::memcpy(poly[i].c, in[2]->c, sizeof poly[i].c), std::memcpy(poly[i].sc, in[2]->sc, sizeof poly[i].sc);
      }
      ScreenVertex sv[4];
      for (int i = 0; i < n; i++) sv[i] = project(s, poly[i]);
      // Draws the polygon as a fan from its first corner, which keeps the winding of the original
      // triangle.
      for (int i = 1; i + 1 < n; i++) {
        ScreenVertex t[3] = {sv[0], sv[i], sv[i + 1]};
        float area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
        // The sign of area gives the winding, positive being clockwise when y grows downwards.
        // flipWinding reverses that reading, and cullClockwise says which side to drop. A zero
        // area counts as not positive.
        if (b.cull && ((area > 0) != flipWinding) == b.cullClockwise) continue;
        drawTriangle(b.raster, t[0], t[1], t[2]);
      }
      return;
    }
    // Wholly inside, so the positions drawDecoded already projected are reused.
    v[0] = b.screen[i0], v[1] = b.screen[i1], v[2] = b.screen[i2];
  }
  if (b.flat) {
    // v holds copies, so neighbouring triangles sharing these vertices keep their own colours.
    for (int i = 0; i < 2; i++) std::memcpy(v[i].c, v[2].c, sizeof v[i].c), std::memcpy(v[i].sc, v[2].sc, sizeof v[i].sc);
  }
  if (b.cull) {
    float area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
    if (((area > 0) != flipWinding) == b.cullClockwise) return;
  }
  drawTriangle(b.raster, v[0], v[1], v[2]);
}

// Points, lines and sprites are not clipped: assemble drops them whole if any of their vertices
// fails this test.
bool visible(const Batch& b, int i) { return b.through || (b.clip[i].w > 0 && b.clip[i].z >= -b.clip[i].w); }

// Splits order into primitives and ignores leftover vertices, so 8 vertices make two separate
// triangles. n is signed, which keeps the i + 2 < n tests right for an empty list.
void assemble(const State& s, Batch& b, uint32_t type, const std::vector<int>& order) {
  int n = int(order.size());
  switch (type) {
    case kPoints:
      for (int i = 0; i < n; i++) {
        if (visible(b, order[i])) drawPoint(b.raster, b.screen[order[i]]);
      }
      break;
    case kLines:
    case kLineStrip: {
      // Separate lines use up two vertices each; a strip reuses the last end, so n vertices give n
      // - 1 lines.
      int step = type == kLines ? 2 : 1;
      for (int i = 0; i + 1 < n; i += step) {
        if (visible(b, order[i]) && visible(b, order[i + 1])) drawLine(b.raster, b.screen[order[i]], b.screen[order[i + 1]]);
      }
      break;
    }
    case kTriangles:
      for (int i = 0; i + 2 < n; i += 3) emitTriangle(s, b, order[i], order[i + 1], order[i + 2], false);
      break;
    case kTriangleStrip:
      // Every second triangle of a strip winds the other way. Passing i & 1 corrects the culling
      // test without swapping vertices, so the last vertex still supplies the flat colour.
      for (int i = 0; i + 2 < n; i++) emitTriangle(s, b, order[i], order[i + 1], order[i + 2], i & 1);
      break;
    case kTriangleFan:
      for (int i = 1; i + 1 < n; i++) emitTriangle(s, b, order[0], order[i], order[i + 1], false);
      break;
    case kSprites:
      // Each pair of vertices gives two corners of one sprite.
      for (int i = 0; i + 1 < n; i += 2) {
        if (visible(b, order[i]) && visible(b, order[i + 1])) drawSprite(b.raster, b.screen[order[i]], b.screen[order[i + 1]]);
      }
      break;
    default:
      break;
  }
}

// Returns nothing, so callers pair it with false through the comma operator.
void failAddress(std::string& error, const char* what, uint32_t address) {
  char text[96];
  std::snprintf(text, sizeof text, "%s at 0x%08X lies outside the memory map", what, address);
  error = text;
}

// Zero for a draw without indices, so noting or advancing by it does nothing.
size_t indexBytes(const Layout& l, uint32_t count) { return l.index ? size_t(count) * (l.index == 1 ? 1 : 2) : 0; }

// Reads `count` vertex indices (or the running sequence) and checks every address they reach, which
// are the first vertexBytes from the vertex address.
bool gatherIndices(const State& s, const Layout& l, uint32_t count, std::vector<uint32_t>& indices, size_t& vertexBytes,
                   std::string& error) {
  indices.resize(count);
  uint32_t highest = count ? count - 1 : 0;
  vertexBytes = 0;
  if (l.index) {
    int bytes = l.index == 1 ? 1 : 2;
    const uint8_t* p = static_cast<const uint8_t*>(memory::fromConsole(s.indexAddress));
    // The array must be checked before the loop below reads it.
    if (!memory::inConsoleSpace(p, size_t(count) * bytes)) return failAddress(error, "index array", s.indexAddress), false;
    p = keep::replayed(s.indexAddress, p, size_t(count) * bytes);
    // With indices the reach depends on their values, not on count, so the maximum is found while
    // reading.
    highest = 0;
    for (uint32_t i = 0; i < count; i++) {
      // 16-bit indices are put together from bytes, low byte first, so the array may start at an
      // odd address.
      indices[i] = bytes == 1 ? p[i] : uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8;
      highest = std::max(highest, indices[i]);
    }
  } else {
    for (uint32_t i = 0; i < count; i++) indices[i] = i;
  }
  // Covers everything from the vertex address to the highest vertex used, gaps included: indices
  // 2, 7 and 4 with a stride of 16 reach 8 * 16 = 128 bytes. A count of 0 reaches nothing and
  // skips the address check.
  if (count) vertexBytes = size_t(highest + 1) * l.stride;
  if (count && !memory::inConsoleSpace(memory::fromConsole(s.vertexAddress), vertexBytes)) {
    return failAddress(error, "vertex array", s.vertexAddress), false;
  }
  return true;
}

// The vertices of a draw from the vertex address: in a replay, those its pass read.
const uint8_t* vertexData(const State& s, size_t bytes) {
  return keep::replayed(s.vertexAddress, static_cast<const uint8_t*>(memory::fromConsole(s.vertexAddress)), bytes);
}

// Sets the per-draw state afresh, since scratch batches carry over from earlier draws. It has to
// run before covers and rasterises, which read b.raster; the rasterise flag is left to the latter.
bool startBatch(const State& s, Batch& b, const Layout& l, std::string& error) {
  b.through = l.through;
  b.cull = !l.through && (s.reg[cmd::kCullEnable] & 1);
  // Both this flag and flat are true when their register bit is clear.
  b.cullClockwise = !(s.reg[cmd::kCullFace] & 1);
  b.flat = !(s.reg[cmd::kShadeMode] & 1);
  b.lighting = makeLighting(s);
  return prepareRaster(s, l.through, b.raster, error);
}

// Whether this draw's pixels are rasterised now, else kept with the memory it reads. Its texture
// is a read the display and the kept drawing must hear of first: a display buffer sampled must be
// up to date, and sampling one makes every later frame count for a while.
bool rasterises(const State& s, Batch& b, const Layout& l, uint32_t count, const uint8_t* vertices, size_t vertexBytes,
                const keep::Cover* cover) {
  const RasterSetup& r = b.raster;
  // Clears do not sample the texture. In a replay these notices are skipped.
  if (r.textured && !r.clear && !keep::replaying()) {
    for (int n = 0; n < r.texture.levels; n++) {
      uint32_t at = memory::toConsole(r.texture.level[n].data);
      size_t bytes = levelBytes(r.texture, n);
      display::noteRead(at, bytes);
      keep::reading(at, bytes);
    }
  }
  // Asked only after the texture reads have been announced above.
  b.rasterise = keep::draw(s, b.raster, cover) == keep::Draw::kRasterise;
  // A kept draw runs later, when the console may have overwritten its memory, so its indices,
  // vertices and texture are noted now. The palette is decoded only for a draw that goes ahead.
  if (!b.rasterise) {
    keep::note(s.indexAddress, static_cast<const uint8_t*>(memory::fromConsole(s.indexAddress)), indexBytes(l, count));
    keep::note(s.vertexAddress, vertices, vertexBytes);
    keep::noteTexture(r);
  } else if (r.textured && !r.clear) {
    preparePalette(s, b.raster.texture);
  }
  return b.rasterise;
}

// The pixels a sprite writes whatever they held (keep::Cover), which may make what was drawn into
// its buffer before unneeded; false for any other draw.
bool covers(const State& s, const Batch& b, const Layout& l, uint32_t type, uint32_t count, const uint8_t* vertices,
            keep::Cover& cover) {
  const RasterSetup& r = b.raster;
  // Only a single through-mode sprite qualifies.
  if (type != kSprites || count != 2 || !l.through) return false;
  // Any test, logic operation or write mask could let old pixels show through, so each rules the
  // draw out. Clear mode is exempt from these checks.
  if (!r.clear && (r.alphaTest || r.colourTest || r.stencilTest || r.depthTest || r.logic || r.writeMask)) return false;
  if (!r.clear && r.blend && !r.alphaBlend) return false;
  // Just these two vertices are decoded early, before it is known whether the draw will be
  // rasterised.
  Attributes a[2];
  ScreenVertex v[2];
  for (int i = 0; i < 2; i++) {
    decode(s, l, vertices + size_t(b.indices[i]) * l.stride, a[i]);
    throughVertex(s, l, a[i], v[i]);
  }
  if (!r.clear && r.blend) {
    // A sprite's colour is its second corner's; the blend keeps a fragment of alpha 255 as it is.
    if (v[1].c[3] < 254.5f) return false;
    // When the texture supplies alpha, the vertex alpha alone does not prove the sprite opaque, so
    // the cover is conditional and the texel rectangle below says which texels matter.
    cover.ifOpaque = r.textured && r.texAlpha && r.texFunction != kTexDecal;
    // A through sprite's texture coordinates are texels, which its pixel centres sample between the
    // corners' coordinates: whole ones with the nearest filter take the texels from the first up to
    // the last but one; else a filter may reach one texel past either end.
    const bool whole = r.nearest && a[0].u == std::floor(a[0].u) && a[1].u == std::floor(a[1].u) &&
                       a[0].v == std::floor(a[0].v) && a[1].v == std::floor(a[1].v);
    // Gives inclusive bounds and accepts mirrored sprites with from > to. Whole coordinates 0 and
    // 64 give 0 to 63; with a filter they give -1 to 64.
    auto span = [whole](float from, float to, int& first, int& last) {
      first = int(std::floor(std::min(from, to))) - (whole ? 0 : 1);
      last = int(std::ceil(std::max(from, to))) - (whole ? 1 : 0);
    };
    span(a[0].u, a[1].u, cover.texels.left, cover.texels.right);
    span(a[0].v, a[1].v, cover.texels.top, cover.texels.bottom);
  }
  keep::Rect& p = cover.rect;
  return spritePixels(r, v[0], v[1], p.left, p.top, p.right, p.bottom);
}

// Without indices the vertex address moves past the vertices drawn, else the index address.
void advance(State& s, const Layout& l, uint32_t count) {
  // Six 16-bit indices move the index address by 12 and leave the vertex address alone.
  if (l.index) {
    s.indexAddress += uint32_t(indexBytes(l, count));
  } else {
    s.vertexAddress += count * l.stride;
  }
}

// Transforms decoded vertices into the batch and draws them as `type`.
void drawDecoded(const State& s, Batch& b, const Layout& l, const std::vector<Attributes>& attrs, uint32_t type,
                 const std::vector<int>& order) {
  // Sized by the decoded vertices, not by order, which may name a vertex several times, as it does
  // for patches.
  size_t n = attrs.size();
  b.screen.resize(n);
  if (!l.through) b.clip.resize(n);
  for (size_t i = 0; i < n; i++) {
    if (l.through) {
      throughVertex(s, l, attrs[i], b.screen[i]);
    } else {
      transform(s, b.lighting, l, attrs[i], b.clip[i]);
      // Vertices with w <= 0 cannot be divided. Their screen entry keeps old contents, which
      // assemble and emitTriangle avoid through their visibility tests.
      if (b.clip[i].w > 0) b.screen[i] = project(s, b.clip[i]);
    }
  }
  assemble(s, b, type, order);
}

}  // namespace

// Checks the layout and addresses, sets up the raster state, then either draws or keeps the
// primitive, and finally moves the address on. On false, error is set and neither address has
// moved. The argument holds the count in its low 16 bits and the type in bits 16 to 18: 0x00040006
// is type 4 with 6 vertices.
bool drawPrimitive(State& s, uint32_t argument, std::string& error) {
  uint32_t count = argument & 0xFFFF, type = (argument >> 16) & 7;
  Layout l;
  if (!makeLayout(s.reg[cmd::kVertexType], l, error)) return false;
  if (type == 7) {
    error = "unknown primitive type 7";
    return false;
  }
  // A draw left out of the replay still advances, or the next draw of the list would read from the
  // wrong place.
  if (keep::replaying() && !keep::replays(colourBufferAddress(s))) {
    advance(s, l, count);
    return true;
  }
  Batch& b = scratch();
  size_t vertexBytes;
  if (!gatherIndices(s, l, count, b.indices, vertexBytes, error)) return false;
  if (!startBatch(s, b, l, error)) return false;
  const uint8_t* base = vertexData(s, vertexBytes);
  keep::Cover cover;
  // The && order avoids decoding the sprite when its buffer does not count.
  bool covering = keep::counts(colourBufferAddress(s)) && covers(s, b, l, type, count, base, cover);
  // order maps the primitive's vertices to the decoded ones.
  if (rasterises(s, b, l, count, base, vertexBytes, covering ? &cover : nullptr)) {
    b.attrs.resize(count);
    b.order.resize(count);
    // Each index is decoded separately, even if repeated, so order is simply 0, 1, 2 and so on.
    for (uint32_t i = 0; i < count; i++) {
      decode(s, l, base + size_t(b.indices[i]) * l.stride, b.attrs[i]);
      b.order[i] = int(i);
    }
    drawDecoded(s, b, l, b.attrs, type, b.order);
  }
  // Must come last, as the draw and the notes above use the addresses as they were. It runs for
  // kept draws too.
  advance(s, l, count);
  return true;
}

// Evaluates a grid of cubic patches into ordinary vertices and sends them through drawDecoded.
// uCount by vCount control points form patches of 4 by 4 that share their border rows.
bool drawBezier(State& s, uint32_t argument, std::string& error) {
  int uCount = int(argument & 0xFF), vCount = int((argument >> 8) & 0xFF);
  Layout l;
  if (!makeLayout(s.reg[cmd::kVertexType], l, error)) return false;
  // Each patch after the first adds three points, so 4, 7 and 10 are valid counts; 7 gives two
  // patches and 5 gives none.
  if (uCount < 4 || vCount < 4 || (uCount - 1) % 3 || (vCount - 1) % 3) return true;  // not a patch set: nothing drawn
  if (keep::replaying() && !keep::replays(colourBufferAddress(s))) return true;
  // A batch of its own rather than the shared scratch one, so a replay cannot disturb it.
  Batch b;
  std::vector<uint32_t>& indices = b.indices;
  size_t vertexBytes;
  if (!gatherIndices(s, l, uint32_t(uCount * vCount), indices, vertexBytes, error)) return false;
  if (!startBatch(s, b, l, error)) return false;
  const uint8_t* base = vertexData(s, vertexBytes);
  if (!rasterises(s, b, l, uint32_t(uCount * vCount), base, vertexBytes, nullptr)) return true;
  // Control points are decoded and morphed here, while skinning, transform and lighting happen
  // later on the evaluated points.
  std::vector<Attributes> control(indices.size());
  for (size_t i = 0; i < indices.size(); i++) decode(s, l, base + size_t(indices[i]) * l.stride, control[i]);
  // At least one division, which also prevents dividing by zero below.
  int divS = std::max<int>(1, int(s.reg[cmd::kPatchDivision] & 0x7F));
  int divT = std::max<int>(1, int((s.reg[cmd::kPatchDivision] >> 8) & 0x7F));
  uint32_t patchPrim = s.reg[cmd::kPatchPrimitive] & 3;
  // The cubic Bernstein weights, which add up to 1: t = 0.5 gives 0.125, 0.375, 0.375 and 0.125.
  auto bernstein = [](float t, float out[4]) {
    float u = 1 - t;
    out[0] = u * u * u, out[1] = 3 * t * u * u, out[2] = 3 * t * t * u, out[3] = t * t * t;
  };
  constexpr int kFloats = sizeof(Attributes) / sizeof(float);
  // Steps by three because neighbouring patches share a row of control points. With 7 points the
  // patches start at 0 and 3.
  for (int pv = 0; pv + 1 < vCount; pv += 3) {
    for (int pu = 0; pu + 1 < uCount; pu += 3) {
      std::vector<Attributes> grid;
      // Both ends are included, giving (divS + 1) * (divT + 1) points, and adjacent patches
      // evaluate their common edge from the same control points.
      for (int j = 0; j <= divT; j++) {
        float bv[4];
        bernstein(float(j) / float(divT), bv);
        for (int i = 0; i <= divS; i++) {
          float bu[4];
          bernstein(float(i) / float(divS), bu);
          Attributes a{};
          float* out = &a.weight[0];
          for (int y = 0; y < 4; y++) {
            for (int x = 0; x < 4; x++) {
              const float* in = &control[size_t((pv + y) * uCount + pu + x)].weight[0];
              float w = bu[x] * bv[y];
              // Blends every attribute, bone weights, colours and normals included.
              for (int k = 0; k < kFloats; k++) out[k] += in[k] * w;
            }
          }
          // Without texture coordinates the patch parameters stand in, running from 0 to 1 across
          // each patch.
          if (!l.tex) a.u = float(i) / float(divS), a.v = float(j) / float(divT);
          grid.push_back(a);
        }
      }
      std::vector<int> order;
      int row = divS + 1;
      for (int j = 0; j < divT; j++) {
        for (int i = 0; i < divS; i++) {
          int q = j * row + i;
          if (patchPrim == 0) {
            // Two triangles per cell with the same winding, so culling treats them alike. With
            // divS = 4 a row is 5 points, and the cell at q = 1 gives 1, 6, 2 and 2, 6, 7.
            order.insert(order.end(), {q, q + row, q + 1, q + 1, q + row, q + row + 1});
          } else {
            // Pairs for kLines: one edge along the row and one to the next row. kPoints draws the
            // same entries one by one.
            order.insert(order.end(), {q, q + 1, q, q + row});
          }
        }
      }
      // Marks texture coordinates as present, so the generated u and v are used. Changing the
      // format here is harmless to decoding, which is already done.
      Layout gl = l;
      gl.tex = l.tex ? l.tex : 3;
      drawDecoded(s, b, gl, grid, patchPrim == 0 ? kTriangles : (patchPrim == 1 ? kLines : kPoints), order);
    }
  }
  return true;
}

// Tests the vertices of a box against the view volume and leaves the answer in s.boxOutside.
// Nothing is drawn, and neither address moves.
bool boundingBox(State& s, uint32_t count, std::string& error) {
  Layout l;
  if (!makeLayout(s.reg[cmd::kVertexType], l, error)) return false;
  std::vector<uint32_t> indices;
  size_t vertexBytes;
  if (!gatherIndices(s, l, count, indices, vertexBytes, error)) return false;
  // The box decides where its list goes on, so a kept pass keeps what it reads.
  if (!keep::replaying())
    keep::note(s.indexAddress, static_cast<const uint8_t*>(memory::fromConsole(s.indexAddress)), indexBytes(l, count));
  const uint8_t* base = keep::source(s.vertexAddress, static_cast<const uint8_t*>(memory::fromConsole(s.vertexAddress)), vertexBytes);
  // Outside when all vertices lie beyond one plane: x, y and z against -w and w.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (uint32_t i = 0; i < count; i++) {
    Attributes a;
    decode(s, l, base + size_t(indices[i]) * l.stride, a);
    Vec3 eye = point43(s.view, point43(s.world, {a.p[0], a.p[1], a.p[2]}));
    const float* m = s.projection;
    float c[4];
    for (int k = 0; k < 4; k++) c[k] = eye.x * m[k] + eye.y * m[4 + k] + eye.z * m[8 + k] + m[12 + k];
    // Slot 2k counts vertices below -w on axis k and slot 2k + 1 those above w. A vertex with x =
    // 5 and w = 2 adds to slot 1.
    for (int k = 0; k < 3; k++) outside[2 * k] += c[k] < -c[3], outside[2 * k + 1] += c[k] > c[3];
  }
  s.boxOutside = false;
  // All vertices must lie beyond the same plane. A box whose vertices are outside different planes
  // may still cross the view, so it is not reported as outside. With a count of 0 the loop does
  // not run and the answer stays false.
  for (int k = 0; k < 6 && count; k++) s.boxOutside = s.boxOutside || outside[k] == int(count);
  return true;
}

}  // namespace platform::ge
