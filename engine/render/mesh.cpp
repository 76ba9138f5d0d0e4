// Mesh building: boxes with flat faces, quads, and the built-in shapes.
#include "engine/render/mesh.h"

#include <algorithm>

namespace engine {

void Mesh::RecalculateBounds() {
  if (released_) return;  // the vertices it was measured from are gone; the bounds still hold
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  bounds_.min = bounds_.max = vertices.front().position;
  for (const MeshVertex& v : vertices) {
    bounds_.min = glm::min(bounds_.min, v.position);
    bounds_.max = glm::max(bounds_.max, v.position);
  }
}

void Mesh::ReleaseCpuCopy() {
  if (released_) return;
  releasedIndices_ = indices.size();
  released_ = true;
  std::vector<MeshVertex>().swap(vertices);
  std::vector<uint32_t>().swap(indices);
}

void Mesh::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal,
                   float paletteIndex) {
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  // The world is left-handed, so a face seen from its front winds counter-clockwise
  // on screen when cross(b - a, c - a) points away from the viewer (along -normal).
  // Callers may give either order; the winding is fixed here once.
  const bool flip = glm::dot(glm::cross(b - a, c - a), normal) > 0;
  vertices.push_back({a, normal, {0, 0}, paletteIndex});
  vertices.push_back({flip ? d : b, normal, flip ? Vec2{0, 1} : Vec2{1, 0}, paletteIndex});
  vertices.push_back({c, normal, {1, 1}, paletteIndex});
  vertices.push_back({flip ? b : d, normal, flip ? Vec2{1, 0} : Vec2{0, 1}, paletteIndex});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void Mesh::AddBoxFace(const Vec3& lo, const Vec3& hi, int axis, bool positive, float paletteIndex) {
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  Vec3 normal(0.0f);
  normal[axis] = positive ? 1.0f : -1.0f;
  Vec3 corner[4];
  for (int k = 0; k < 4; ++k) {
    corner[k][axis] = positive ? hi[axis] : lo[axis];
    corner[k][u] = (k == 1 || k == 2) ? hi[u] : lo[u];
    corner[k][v] = (k >= 2) ? hi[v] : lo[v];
  }
  AddQuad(corner[0], corner[1], corner[2], corner[3], normal, paletteIndex);
}

void Mesh::AddBox(const Vec3& lo, const Vec3& hi, float paletteIndex) {
  for (int axis = 0; axis < 3; ++axis)
    for (bool positive : {false, true}) AddBoxFace(lo, hi, axis, positive, paletteIndex);
}

const Mesh& Mesh::UnitCube() {
  static const Mesh* mesh = [] {
    auto* m = new Mesh();
    m->SetName("Builtin/Cube");
    m->AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, -1.0f);
    m->RecalculateBounds();
    return m;
  }();
  return *mesh;
}

const Mesh& Mesh::UnitColorCube() {
  static const Mesh* mesh = [] {
    auto* m = new Mesh();
    m->SetName("Builtin/ColorCube");
    m->AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.0f);
    m->RecalculateBounds();
    return m;
  }();
  return *mesh;
}

const Mesh& Mesh::UnitPlane() {
  static const Mesh* mesh = [] {
    auto* m = new Mesh();
    m->SetName("Builtin/Plane");
    m->AddQuad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0}, -1.0f);
    m->RecalculateBounds();
    return m;
  }();
  return *mesh;
}

const Mesh& Mesh::UnitQuad() {
  static const Mesh* mesh = [] {
    auto* m = new Mesh();
    m->SetName("Builtin/Quad");
    m->AddQuad({0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1}, -1.0f);
    // Seen from -z the texture reads left to right.
    for (MeshVertex& v : m->vertices) v.uv = {v.position.x + 0.5f, v.position.y + 0.5f};
    m->RecalculateBounds();
    return m;
  }();
  return *mesh;
}

const Mesh& Mesh::FullScreenTriangle() {
  static const Mesh* mesh = [] {
    auto* m = new Mesh();
    m->SetName("Builtin/FullScreen");
    m->vertices.push_back({{-1, -1, 0}, {0, 0, 1}, {0, 0}, -1});
    m->vertices.push_back({{3, -1, 0}, {0, 0, 1}, {2, 0}, -1});
    m->vertices.push_back({{-1, 3, 0}, {0, 0, 1}, {0, 2}, -1});
    m->indices = {0, 1, 2};
    m->RecalculateBounds();
    return m;
  }();
  return *mesh;
}

}  // namespace engine
