// MeshRenderer: model and material resolution, renderer registration.
#include "engine/render/mesh_renderer.h"

#include <string>

#include "engine/render/material.h"
#include "engine/render/models.h"
#include "engine/render/renderer.h"

namespace engine {

void MeshRenderer::SetMesh(const Mesh* mesh) { explicitMesh_ = mesh; }

const Mesh* MeshRenderer::mesh() {
  if (explicitMesh_) return explicitMesh_;
  // Names are interned, so comparing addresses is enough to spot a new path. A null result is
  // cached too: a model that failed isn't asked for again until the path changes.
  if (loadedPath_ != &model.str()) {
    loadedPath_ = &model.str();
    loadedMesh_ = model.empty() ? nullptr : Models::Get(model);
  }
  return loadedMesh_;
}

void MeshRenderer::SetMaterial(Material* material) {
  // An owned material wins in material(), so it has to go before a shared one can show. Passing
  // null returns to the named material.
  ownedMaterial_.reset();
  sharedMaterial_ = material;
}

void MeshRenderer::SetMaterial(std::unique_ptr<Material> material) {
  sharedMaterial_.Reset();
  ownedMaterial_ = std::move(material);
}

Material* MeshRenderer::material() const {
  if (ownedMaterial_) return ownedMaterial_.get();
  if (Material* shared = sharedMaterial_.Get()) return shared;
  return materialName.empty() ? nullptr : Materials::Get(materialName);
}

void MeshRenderer::OnEnable() { Renderer::Main().Add(this); }
void MeshRenderer::OnDisable() { Renderer::Main().Remove(this); }

}  // namespace engine
