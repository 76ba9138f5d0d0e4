// Material properties and the shared material library.
#include "engine/render/material.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/render/render_texture.h"
#include "engine/render/textures.h"

namespace engine {

// Textures are shared with the source, since only the references to them are copied. The copy's
// revision starts at 1 whatever the source had reached. Copying "deco_mat" with "Grayscale" gives
// the name "deco_mat(Grayscale)".
std::unique_ptr<Material> Material::CopyWithShader(const std::string& shader) const {
  auto copy = std::make_unique<Material>(shader);
  copy->textures_ = textures_;
  copy->colors_ = colors_;
  copy->vectors_ = vectors_;
  copy->floats_ = floats_;
  copy->transparent = transparent;
  copy->castShadows = castShadows;
  copy->receiveShadows = receiveShadows;
  copy->SetName(name() + "(" + shader + ")");
  return copy;
}

// The whole slot is replaced, so setting an image drops a render texture held under the same name,
// and the other overload does the reverse.
void Material::SetTexture(const std::string& name, const Image* image) {
  textures_[name] = TextureSlot{Ref<Image>(const_cast<Image*>(image)), {}};
  // The setters raise the revision even when the value is unchanged. Writing the public flags,
  // such as transparent, doesn't raise it.
  ++revision_;
}

void Material::SetTexture(const std::string& name, const RenderTexture* texture) {
  textures_[name] = TextureSlot{{}, Ref<RenderTexture>(const_cast<RenderTexture*>(texture))};
  ++revision_;
}

// A slot filled with a render texture gives null here, so a caller that accepts both kinds has to
// ask GetRenderTexture too.
const Image* Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.image.Get();
}

const RenderTexture* Material::GetRenderTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.renderTexture.Get();
}

void Material::SetColor(const std::string& name, const Color& color) {
  colors_[name] = color;
  ++revision_;
}

Color Material::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color() : it->second;
}

void Material::SetVector(const std::string& name, const Vec4& value) {
  vectors_[name] = value;
  ++revision_;
}

Vec4 Material::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vec4(0) : it->second;
}

void Material::SetFloat(const std::string& name, float value) {
  floats_[name] = value;
  ++revision_;
}

float Material::GetFloat(const std::string& name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}

// The four maps are separate, so one name can hold, say, a colour and a float at once; a hit in
// one of them is enough.
bool Material::HasProperty(const std::string& name) const {
  return textures_.count(name) || colors_.count(name) || vectors_.count(name) || floats_.count(name);
}

// An unset colour reads as white and leaves the product alone. With "_MainColor" unset and a
// "_Color" alpha of 0.5, the tint alpha is 0.5, which is below 0.999, so IsBlended() turns true.
Color Material::tint() const {
  const Color a = GetColor("_MainColor");
  const Color b = GetColor("_Color");
  return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

namespace {

struct Library {
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
  std::set<std::string, std::less<>> warned;
  std::unique_ptr<Image> fallbackPalette;
  bool builtinsMade = false;
};

Library& library() {
  static Library lib;
  return lib;
}

// Used only when palette_default.png is missing, so the world still has colour.
std::unique_ptr<Image> MakeFallbackPalette() {
  auto image = std::make_unique<Image>(32, 1);
  for (int i = 0; i < 32; ++i) {
    // h runs from 0 up to 31/32 of a turn, and the three channels are sines about a third of a
    // turn apart. Texel 8 has h = 0.25, so its red is 0.5 + 0.5 = 1 and its green about 0.25.
    const float h = static_cast<float>(i) / 32.0f;
    image->SetPixel(i, 0, Color(0.5f + 0.5f * std::sin(h * 6.283f), 0.5f + 0.5f * std::sin(h * 6.283f + 2.1f),
                                0.5f + 0.5f * std::sin(h * 6.283f + 4.2f)));
  }
  // Each texel is a colour of its own, so filtering must not mix neighbours.
  image->nearestFilter = true;
  image->SetName("fallback_palette");
  return image;
}

void MakeBuiltins(Library& lib) {
  if (lib.builtinsMade) return;
  // Set before the work starts, so a nested call would return at once instead of building twice.
  lib.builtinsMade = true;
  const Image* palette = Materials::DefaultPalette();
  auto deco = std::make_unique<Material>(shaders::kLit);
  deco->SetTexture("_MainTex", palette);
  // Copied after the palette is set, so both materials carry it. The name Copy() gives is
  // overwritten in the loop below.
  auto decoNoShadow = deco->Copy();
  decoNoShadow->castShadows = false;
  decoNoShadow->receiveShadows = false;
  auto particles = std::make_unique<Material>(shaders::kUnlit);
  auto ui = std::make_unique<Material>(shaders::kUi);
  auto grayscale = std::make_unique<Material>(shaders::kGrayscale);
  auto shockWave = std::make_unique<Material>(shaders::kShockWave);
  shockWave->SetVector("_CenterUV", Vec4(0.5f, 0.5f, 0, 0));
  shockWave->SetFloat("Aspect", 16.0f / 9.0f);
  // A flat, bright flash for something that was hit (untextured: white x colour).
  auto hitFlash = std::make_unique<Material>(shaders::kUnlit);
  hitFlash->SetColor("_Color", Color(1.0f, 0.25f, 0.22f, 1.0f));
  // Holds pointers to the owners because an initializer list can't be moved from; the loop moves
  // each material out through its pointer.
  const std::pair<const char*, std::unique_ptr<Material>*> builtins[] = {
      {"deco_mat", &deco},        {"deco_mat_noshadow", &decoNoShadow}, {"particles", &particles},
      {"ui_default", &ui},        {"ui_grayscale", &grayscale},         {"shock_wave", &shockWave},
      {"hit_flash", &hitFlash},
  };
  for (auto& [name, material] : builtins) {
    (*material)->SetName(name);
    lib.materials[name] = std::move(*material);
  }
}

}  // namespace

Material* Materials::Get(const std::string& name) {
  Library& lib = library();
  MakeBuiltins(lib);
  auto it = lib.materials.find(name);
  if (it != lib.materials.end()) return it->second.get();
  // insert() reports true just the first time a name goes in, which limits the warning to one per
  // name until Clear().
  if (lib.warned.insert(name).second) Log::Warning("Materials: no material named \"" + name + "\"");
  return nullptr;
}

Material* Materials::Add(const std::string& name, std::unique_ptr<Material> material) {
  Library& lib = library();
  // Built-ins come first, so a replacement for one of them isn't overwritten when they are made
  // later.
  MakeBuiltins(lib);
  material->SetName(name);
  Material* raw = material.get();
  // Replacing a name destroys the material that held it, and raw pointers to that one end here.
  lib.materials[name] = std::move(material);
  return raw;
}

const Image* Materials::DefaultPalette() {
  // Tried on each call, so a palette that loads later wins over the fallback for new callers.
  // Built-ins keep the image they were made with until Clear() has them rebuilt.
  if (const Image* image = Textures::Get("palettes/palette_default")) return image;
  Library& lib = library();
  if (!lib.fallbackPalette) lib.fallbackPalette = MakeFallbackPalette();
  return lib.fallbackPalette.get();
}

void Materials::Clear() {
  Library& lib = library();
  lib.materials.clear();
  lib.warned.clear();
  // Lets the next Get or Add make the built-ins again. The fallback palette is kept, so pointers
  // to it stay valid.
  lib.builtinsMade = false;
}

}  // namespace engine
