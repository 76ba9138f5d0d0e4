// Models: voxel models loaded from assets/models/<path>.json, built into a
// mesh once and shared by path ("Floors/grass_01"). "Builtin/Cube",
// "Builtin/Plane" and "Builtin/Quad" need no file.
//
// File format (coordinates in voxels; the result is scaled by voxelSize and
// shifted so `origin` lands at the model's local zero):
//   {"voxelSize": 0.1, "origin": [5, 0, 5],
//    "boxes": [{"min": [0, 0, 0], "max": [10, 2, 10], "color": 1}, ...]}
// `color` is a palette index: the texel column of the material's main texture.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/mesh.h"

namespace engine {

class Models {
 public:
  // Null when the file is missing or malformed (one logged line naming the path
  // and the problem; the failure is remembered so it is logged once).
  static const Mesh* Get(const std::string& path);
  // Builds a mesh from a model document's text; `where` names it in messages.
  static std::unique_ptr<Mesh> Parse(std::string_view json, const std::string& where);
  // Drops every loaded model (tests, asset reload).
  static void Clear();
  // Every model loaded so far (not the built-in shapes).
  template <class Visit>
  static void ForEachLoaded(Visit visit) {
    for (auto& [path, mesh] : Loaded())
      if (mesh) visit(*mesh);
  }
  // The triangles of a loaded model whose own copy was released, read from
  // its file again (null, logged, when the file no longer parses).
  static std::unique_ptr<Mesh> Reread(const Mesh& released);

 private:
  static std::map<std::string, std::unique_ptr<Mesh>, std::less<>>& Loaded();
};

}  // namespace engine
