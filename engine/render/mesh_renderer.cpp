// MeshRenderer: model and material resolution, renderer registration.
#include "engine/render/mesh_renderer.h"

#include <set>
#include <string>

#include "engine/render/material.h"
#include "engine/render/models.h"
#include "engine/render/renderer.h"

namespace engine {

void MeshRenderer::SetMesh(const Mesh* mesh) { explicitMesh_ = mesh; }

namespace {

// Every model path a renderer has resolved, kept once: a renderer remembers
// which one it loaded by pointing here, so a fresh or re-pointed renderer
// copies no string. The set only grows by the game's distinct model paths.
const std::string* InternedPath(const std::string& path) {
  static std::set<std::string, std::less<>> paths;
  return &*paths.insert(path).first;
}

}  // namespace

const Mesh* MeshRenderer::mesh() {
  if (explicitMesh_) return explicitMesh_;
  if (!loadedPath_ || *loadedPath_ != model) {
    loadedPath_ = InternedPath(model);
    loadedMesh_ = model.empty() ? nullptr : Models::Get(model);
  }
  return loadedMesh_;
}

void MeshRenderer::SetMaterial(Material* material) {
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
