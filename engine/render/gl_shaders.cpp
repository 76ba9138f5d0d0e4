// The GLSL of the GL backend: lit voxels (Lambert, rim, fog, PCF shadows),
// shadow depth, UI, and the post-process pass (copy, shock wave, grayscale).
#include "engine/render/gl_shaders.h"

namespace engine::glsl {

const char* Header(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

// Attribute locations are fixed so one vertex layout serves every program.
//
// Mesh programs are compiled once per look (the MODE, SHADOWS and PALETTE
// defines the backend puts in front): a software rasteriser runs both sides of
// a branch, so a look that skips work must not carry its code. Voxel faces are
// flat and the light is directional, so lighting, rim and fog are worked out
// per vertex. A palette mesh (every vertex names a palette texel) goes
// further: its colour is one texel per face, so the vertex shader fetches it
// and hands over the finished colour twice, in light and in shadow, and a
// fragment only blends the two by its shadow lookup. Fog and the grey-scale
// weights are linear, so they survive that blend unchanged. Colours are
// authored in (roughly) sRGB and lit in linear space with gamma 2: then
// display = albedo * sqrt(light), which keeps the albedo out of the maths.
static const char* const kMeshDefines = R"(
#define LIT 0
#define DIFFUSE 1
#define UNLIT 2
#define GRAYSCALE 3
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in float a_Palette;
layout(location = 4) in vec4 a_Model0;
layout(location = 5) in vec4 a_Model1;
layout(location = 6) in vec4 a_Model2;
layout(location = 7) in vec4 a_Model3;
layout(location = 8) in vec4 a_Tint;
uniform mat4 u_ViewProjection;
uniform mat4 u_ShadowViewProjection;
uniform sampler2D u_MainTex;
uniform vec4 u_Color;
uniform vec3 u_LightDirection; // the way light travels
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_CameraPosition;
uniform vec4 u_Fog;            // start, end, on, rim strength
uniform vec3 u_FogColor;
uniform float u_ShadowStrength;
#if PALETTE
out vec4 v_ColorLit;           // finished colour where the sun reaches, alpha
out vec3 v_ColorShadowed;      // and where a caster hides it
#else
out vec2 v_Uv;
out vec4 v_Tint;
out vec3 v_LightLit;           // light x (1 - fog)
out vec3 v_LightShadowed;
out vec3 v_FogAdd;             // fog colour x fog
#endif
#if SHADOWS
out vec3 v_Shadow;             // shadow map uv and compare depth
#endif
void main() {
  mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
  vec4 world = model * vec4(a_Position, 1.0);
  vec2 uv = a_Uv;
  if (a_Palette >= 0.0) {
    // A palette index is a texel column: the centre of column i of the texture in use.
    float width = float(textureSize(u_MainTex, 0).x);
    uv = vec2((a_Palette + 0.5) / width, 0.5);
  }
  vec4 tint = a_Tint * u_Color;
  vec3 lightLit = vec3(1.0);
  vec3 lightShadowed = vec3(1.0);
  float fog = 0.0;
#if MODE != UNLIT
  vec3 n = normalize(mat3(model) * a_Normal);
  float diffuse = max(dot(n, -u_LightDirection), 0.0);
  vec3 ambient = u_Ambient * u_Ambient;
  vec3 direct = u_LightColor * u_LightColor * diffuse;
  float rim = 0.0;
#if MODE != DIFFUSE
  vec3 toEye = u_CameraPosition - world.xyz;
  float distance = length(toEye);
  float facing = 1.0 - max(dot(n, toEye / max(distance, 1e-4)), 0.0);
  rim = facing * facing * facing * u_Fog.w;
  fog = clamp((distance - u_Fog.x) / max(u_Fog.y - u_Fog.x, 1e-3), 0.0, 1.0) * u_Fog.z;
#endif
  lightLit = sqrt(ambient + direct) + rim;
#if SHADOWS
  lightShadowed = sqrt(ambient + direct * (1.0 - u_ShadowStrength)) + rim;
#else
  lightShadowed = lightLit;
#endif
#endif
#if PALETTE
  vec4 base = textureLod(u_MainTex, uv, 0.0) * tint;
  vec3 lit = mix(base.rgb * lightLit, u_FogColor, fog);
  vec3 shadowed = mix(base.rgb * lightShadowed, u_FogColor, fog);
#if MODE == GRAYSCALE
  lit = vec3(dot(lit, vec3(0.299, 0.587, 0.114)));
  shadowed = vec3(dot(shadowed, vec3(0.299, 0.587, 0.114)));
#endif
  v_ColorLit = vec4(lit, base.a);
  v_ColorShadowed = shadowed;
#else
  v_Uv = uv;
  v_Tint = tint;
  v_LightLit = lightLit * (1.0 - fog);
  v_LightShadowed = lightShadowed * (1.0 - fog);
  v_FogAdd = u_FogColor * fog;
#endif
#if SHADOWS
  // The light's projection is orthographic (w = 1), so no divide per fragment.
  vec3 p = (u_ShadowViewProjection * world).xyz * 0.5 + 0.5;
  v_Shadow = vec3(p.xy, min(p.z, 1.0) - 0.0015);
#endif
  gl_Position = u_ViewProjection * world;
}
)";

// Outside the shadow map nothing is known to shade: the map keeps a one-texel
// rim that no caster touches, and clamp-to-edge reads that rim as lit, so the
// fragment needs no bounds test.
const char* const kMeshFragment = R"(
#if PALETTE
in vec4 v_ColorLit;
in vec3 v_ColorShadowed;
#else
in vec2 v_Uv;
in vec4 v_Tint;
in vec3 v_LightLit;
in vec3 v_LightShadowed;
in vec3 v_FogAdd;
uniform sampler2D u_MainTex;
#endif
#if SHADOWS
in vec3 v_Shadow;
uniform sampler2DShadow u_ShadowMap;
#endif
out vec4 o_Color;
void main() {
  // One hardware-filtered compare is a 2x2 PCF: soft enough for voxel shadows.
#if PALETTE
#if SHADOWS
  o_Color = vec4(mix(v_ColorShadowed, v_ColorLit.rgb, texture(u_ShadowMap, v_Shadow)), v_ColorLit.a);
#else
  o_Color = v_ColorLit;
#endif
#else
  vec4 base = texture(u_MainTex, v_Uv) * v_Tint;
#if MODE == UNLIT
  o_Color = base;
#else
#if SHADOWS
  vec3 light = mix(v_LightShadowed, v_LightLit, texture(u_ShadowMap, v_Shadow));
#else
  vec3 light = v_LightLit;
#endif
  vec3 color = base.rgb * light + v_FogAdd;
#if MODE == GRAYSCALE
  color = vec3(dot(color, vec3(0.299, 0.587, 0.114)));
#endif
  o_Color = vec4(color, base.a);
#endif
#endif
}
)";

const char* MeshDefines() { return kMeshDefines; }

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 4) in vec4 a_Model0;
layout(location = 5) in vec4 a_Model1;
layout(location = 6) in vec4 a_Model2;
layout(location = 7) in vec4 a_Model3;
uniform mat4 u_ViewProjection;
void main() {
  mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
  gl_Position = u_ViewProjection * model * vec4(a_Position, 1.0);
}
)";

// Depth only: the map has no colour buffer, so the fragment stage does nothing.
const char* const kShadowFragment = R"(
void main() {}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_Screen;  // window pixels
out vec2 v_Uv;
out vec4 v_Color;
void main() {
  v_Uv = a_Uv;
  v_Color = a_Color;
  gl_Position = vec4(a_Position.x / u_Screen.x * 2.0 - 1.0, 1.0 - a_Position.y / u_Screen.y * 2.0, 0.0, 1.0);
}
)";

// One program per UI_MODE (0 normal, 3 grayscale, 4 pattern): a software
// rasteriser runs every branch of a shader on every pixel, so the plain
// images and texts, most of the UI, would pay for the pattern's maths.
const char* const kUiFragment = R"(
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D u_MainTex;
uniform vec4 u_Color;
uniform vec4 u_PatternBG;
uniform vec4 u_PatternFront;
uniform float u_PatternAspect;  // element height / width
uniform float u_Time;
out vec4 o_Color;
void main() {
#if UI_MODE == 4
  // Square cells whatever the element's shape, slowly drifting diagonal stripes over dots.
  vec2 p = vec2(v_Uv.x, v_Uv.y * u_PatternAspect) * 9.0 + vec2(u_Time * 0.15, 0.0);
  vec2 cell = fract(p) - 0.5;
  float dots = 1.0 - smoothstep(0.18, 0.22, length(cell));
  float stripes = step(0.5, fract((p.x + p.y) * 0.5));
  float front = max(dots, stripes * 0.35);
  vec4 pattern = mix(u_PatternBG, u_PatternFront, front);
  o_Color = vec4(pattern.rgb * v_Color.rgb, pattern.a * v_Color.a);
#else
  vec4 c = texture(u_MainTex, v_Uv) * v_Color * u_Color;
#if UI_MODE == 3
  c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
#endif
  o_Color = c;
#endif
}
)";

const char* const kPostVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
out vec2 v_Uv;
void main() {
  v_Uv = a_Uv;
  gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
)";

// Stretching the world image onto the screen: a lone texture read on an
// axis-aligned rectangle, the shape llvmpipe copies on its fast 8-bit path.
const char* const kStretchFragment = R"(
in vec2 v_Uv;
uniform sampler2D u_MainTex;
out vec4 o_Color;
void main() { o_Color = texture(u_MainTex, v_Uv); }
)";

}  // namespace engine::glsl
