// MeshRenderer: draws a model (by path, see Models) with a material at its
// object's transform. Renderers sharing model and material draw as one
// instanced call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/interned_name.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class Mesh;

class MeshRenderer : public Component {
 public:
  // Template-settable; changes are picked up at the next frame.
  // Interned, so a renderer copied from a template in play needs no heap for them.
  InternedName model;                 // "Floors/grass_01"
  InternedName materialName = "deco_mat";
  bool castShadows = true;
  bool receiveShadows = true;
  Color color{1, 1, 1, 1};  // multiplied into this instance only

  void SetModel(std::string_view path) { model = path; }
  // A mesh not from the model library (the caller keeps it alive).
  void SetMesh(const Mesh* mesh);
  // The mesh drawn: the explicit one, else the model; null when it cannot load.
  const Mesh* mesh();

  // A shared material (weak: when it goes away the named material is used again).
  void SetMaterial(Material* material);
  // A material this renderer owns (fades, grayscale variants).
  void SetMaterial(std::unique_ptr<Material> material);
  // The material drawn: owned, else explicit, else by name.
  Material* material() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Renderer;
  const Mesh* explicitMesh_ = nullptr;
  const Mesh* loadedMesh_ = nullptr;
  const std::string* loadedPath_ = nullptr;  // the model entry loadedMesh_ is for; null until the first mesh()
  Ref<Material> sharedMaterial_;
  std::unique_ptr<Material> ownedMaterial_;
  size_t rendererSlot_ = static_cast<size_t>(-1);
  // Shadow caster bookkeeping: the placement and mesh last seen by the shadow
  // pass, how many frames in a row they stayed the same, and which build of the
  // renderer's cached static shadow map drew this caster (0: none), and where.
  Mat4 shadowModel_{0.0f};
  const Mesh* shadowMesh_ = nullptr;
  uint32_t stillFrames_ = 0;
  uint64_t staticShadowBuild_ = 0;
  uint32_t staticShadowSlot_ = 0;  // its place in that build's member list
};

}  // namespace engine
