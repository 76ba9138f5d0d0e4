// Mesh: CPU-side triangles (position, normal, uv, palette index) that a
// backend uploads once and draws many times; plus the built-in shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  // >= 0: the colour is the palette texel column of this index and uv is ignored.
  float paletteIndex = -1.0f;
};

struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
};

class Mesh : public Object {
 public:
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  size_t triangleCount() const { return (released_ ? releasedIndices_ : indices.size()) / 3; }
  bool hasTriangles() const { return triangleCount() > 0; }
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();

  // Drops the vertices and indices once a backend holds its own copy: a model
  // is drawn from the GPU for the whole run, and only an upload reads them.
  // Bounds and counts still answer; a backend that needs the triangles again
  // (a new one) reads them from where they came from (Models::Reread).
  void ReleaseCpuCopy();
  bool cpuReleased() const { return released_; }

  // Appends an axis-aligned box with one flat normal per face (so voxels shade
  // facet by facet). uv of each face spans 0..1.
  void AddBox(const Vec3& min, const Vec3& max, float paletteIndex);
  // One face of that box: the side facing +axis (positive) or -axis (axis 0 x, 1 y, 2 z).
  void AddBoxFace(const Vec3& min, const Vec3& max, int axis, bool positive, float paletteIndex);
  // A quad from four corners going round its edge (either direction; the winding
  // is made front-facing towards `normal`).
  void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal, float paletteIndex);

  // Built-in shapes, shared and built once.
  static const Mesh& UnitCube();   // -0.5..0.5 on every axis
  // The same cube with every vertex naming palette texel 0. Drawn with an
  // untextured material it shows its tint alone, as UnitCube does, but through
  // the palette program the voxel models already use (one fewer program to
  // build, and no texture read per pixel).
  static const Mesh& UnitColorCube();
  static const Mesh& UnitPlane();  // 1x1 on x/z at y = 0, facing up
  static const Mesh& UnitQuad();   // 1x1 on x/y at z = 0, facing -z (towards a default camera)
  static const Mesh& FullScreenTriangle();

 private:
  Bounds bounds_;
  bool released_ = false;
  size_t releasedIndices_ = 0;
};

}  // namespace engine
