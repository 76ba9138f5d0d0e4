// Material: a shader name plus named properties (textures, colours, vectors,
// floats) the shader reads. Materials is the library of shared, named ones
// ("deco_mat", "deco_mat_noshadow") whose main texture is the palette.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/image.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class RenderTexture;

// Shader names the backends know. Unknown names draw as "Lit" (one warning).
namespace shaders {
inline constexpr const char* kLit = "Lit";              // palette/texture, Lambert + rim + fog + shadows
inline constexpr const char* kDiffuse = "Diffuse";      // Lambert only: no shadows, rim or fog
inline constexpr const char* kUnlit = "Unlit";          // texture x colour
inline constexpr const char* kGrayscale = "Grayscale";  // as Lit, then desaturated (also for UI and post)
inline constexpr const char* kUi = "UI";                // the UI's default
inline constexpr const char* kShockWave = "ShockWave";  // post-process ring distortion
inline constexpr const char* kCopy = "Copy";            // post-process copy
inline constexpr const char* kPattern = "Pattern";      // UI: dots and stripes in "_BGColor"/"_FrontColor", square by "Aspect"
}  // namespace shaders

class Material : public Object {
 public:
  explicit Material(std::string shader = shaders::kLit) : shader_(std::move(shader)) {}

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); ++revision_; }

  // A copy of every property drawn with another shader (grayscale, diffuse variants).
  std::unique_ptr<Material> CopyWithShader(const std::string& shader) const;
  std::unique_ptr<Material> Copy() const { return CopyWithShader(shader_); }

  void SetTexture(const std::string& name, const Image* image);
  void SetTexture(const std::string& name, const RenderTexture* texture);
  const Image* GetTexture(const std::string& name) const;
  const RenderTexture* GetRenderTexture(const std::string& name) const;
  const Image* mainTexture() const { return GetTexture("_MainTex"); }

  void SetColor(const std::string& name, const Color& color);
  // White when unset.
  Color GetColor(const std::string& name) const;
  void SetVector(const std::string& name, const Vec4& value);
  Vec4 GetVector(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name, float fallback = 0.0f) const;
  bool HasProperty(const std::string& name) const;

  // The product of "_MainColor" and "_Color": what the shaders multiply texels by.
  Color tint() const;

  // Blended materials draw after opaque ones, without depth writes or shadows.
  // A tint alpha below 1 blends too, so a fade needs no extra switch.
  bool transparent = false;
  bool IsBlended() const { return transparent || tint().a < 0.999f; }
  bool castShadows = true;
  bool receiveShadows = true;

  uint64_t revision() const { return revision_; }

 private:
  struct TextureSlot {
    Ref<Image> image;
    Ref<RenderTexture> renderTexture;
  };
  std::string shader_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vec4, std::less<>> vectors_;
  std::map<std::string, float, std::less<>> floats_;
  uint64_t revision_ = 1;
};

// The shared materials by name. Built-ins are made on first use.
class Materials {
 public:
  // Null (one warning per name) when unknown.
  static Material* Get(const std::string& name);
  // Adds or replaces a shared material.
  static Material* Add(const std::string& name, std::unique_ptr<Material> material);
  // The default palette ("palettes/palette_default.png", or a built-in fallback).
  static const Image* DefaultPalette();
  // Drops every shared material (tests, shutdown).
  static void Clear();
};

}  // namespace engine
