// Voxel model loading: JSON box lists to flat-shaded meshes.
#include "engine/render/models.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/interned_name.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"

namespace engine {

namespace {

// On failure, out may already hold the leading numbers: [1, 2, "x"] writes two of them and then
// returns false. Use it only after true.
bool ReadVec3(const nlohmann::json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

std::unique_ptr<Mesh> ReadModelFile(const std::string& path) {
  const std::string file = RenderAssets::Root() + "/models/" + path + ".json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("Models: \"" + path + "\": cannot open " + file);
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Models::Parse(text.str(), path);
}

}  // namespace

// The map owns the meshes through pointers, so a mesh keeps its address while others are added. A
// null entry records a load that failed.
std::map<std::string, std::unique_ptr<Mesh>, std::less<>>& Models::Loaded() {
  static std::map<std::string, std::unique_ptr<Mesh>, std::less<>> meshes;
  return meshes;
}

// Checks and collects all boxes before building any face, because hiding a face depends on boxes
// that come later in the list. The first problem is logged and ends the parse with null, so no
// partial mesh gets out.
std::unique_ptr<Mesh> Models::Parse(std::string_view text, const std::string& where) {
  auto fail = [&where](const std::string& problem) {
    Log::Error("Models: \"" + where + "\": " + problem);
    return std::unique_ptr<Mesh>();
  };
  // The last argument turns exceptions off; bad text comes back as a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("the document is not an object");
  float voxelSize = 1.0f;
  if (doc.contains("voxelSize")) {
    if (!doc["voxelSize"].is_number() || doc["voxelSize"].get<float>() <= 0) return fail("voxelSize must be a positive number");
    voxelSize = doc["voxelSize"].get<float>();
  }
  Vec3 origin{0, 0, 0};
  if (doc.contains("origin") && !ReadVec3(doc["origin"], origin)) return fail("origin must be [x, y, z]");
  if (!doc.contains("boxes") || !doc["boxes"].is_array()) return fail("\"boxes\" must be an array");
  struct Box {
    Vec3 lo, hi;
    float color;
  };
  std::vector<Box> boxes;
  size_t index = 0;
  for (const nlohmann::json& box : doc["boxes"]) {
    const std::string at = "box " + std::to_string(index++);
    if (!box.is_object()) return fail(at + " is not an object");
    Vec3 lo, hi;
    if (!box.contains("min") || !ReadVec3(box["min"], lo)) return fail(at + ": min must be [x, y, z]");
    if (!box.contains("max") || !ReadVec3(box["max"], hi)) return fail(at + ": max must be [x, y, z]");
    if (!box.contains("color") || !box["color"].is_number_integer() || box["color"].get<int>() < 0)
      return fail(at + ": color must be a palette index (an integer >= 0)");
    // Flat or inverted boxes are refused, since the face normals and the cover test below rely on
    // lo being under hi on every axis.
    if (hi.x <= lo.x || hi.y <= lo.y || hi.z <= lo.z) return fail(at + ": max must exceed min on every axis");
    // The origin is in voxel units, as it is subtracted before scaling: a min of 2 with origin 1
    // and voxelSize 0.5 lands at 0.5.
    boxes.push_back({(lo - origin) * voxelSize, (hi - origin) * voxelSize, static_cast<float>(box["color"].get<int>())});
  }
  if (boxes.empty()) return fail("the model has no boxes");
  auto mesh = std::make_unique<Mesh>();
  mesh->SetName(where);
  // Faces pressed flat against another box can never be seen; dropping them
  // saves a third of the triangles of a typical stacked voxel model.
  auto covered = [&boxes](size_t self, int axis, bool positive, const Vec3& lo, const Vec3& hi) {
    const float plane = positive ? hi[axis] : lo[axis];
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (i == self) continue;
      const Box& other = boxes[i];
      // A face is met by the opposite side of its neighbour: one facing +x at x = 1 needs a box
      // whose low x is 1.
      const float touching = positive ? other.lo[axis] : other.hi[axis];
      if (std::abs(touching - plane) > 1e-5f) continue;
      // One box must span the whole face; a face hidden only by two boxes together is kept. The
      // small tolerance absorbs rounding from the origin and scale step.
      if (other.lo[u] <= lo[u] + 1e-5f && other.hi[u] >= hi[u] - 1e-5f && other.lo[v] <= lo[v] + 1e-5f &&
          other.hi[v] >= hi[v] - 1e-5f)
        return true;
    }
    return false;
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    for (int axis = 0; axis < 3; ++axis)
      for (bool positive : {false, true}) {
        // Two equal cubes side by side each lose the face they share, leaving 10 faces, or 20
        // triangles, instead of 24.
        if (covered(i, axis, positive, b.lo, b.hi)) continue;
        mesh->AddBoxFace(b.lo, b.hi, axis, positive, b.color);
      }
  }
  // Has to run while the vertices are still here, as it does nothing once the CPU copy is
  // released.
  mesh->RecalculateBounds();
  // Every model is kept for the whole run: no room left over from growing.
  mesh->vertices.shrink_to_fit();
  mesh->indices.shrink_to_fit();
  return mesh;
}

const Mesh* Models::Get(const std::string& path) {
  // Built-in shapes are answered before the map is consulted, so Clear() leaves them alone.
  if (path == "Builtin/Cube") return &Mesh::UnitCube();
  if (path == "Builtin/Plane") return &Mesh::UnitPlane();
  if (path == "Builtin/Quad") return &Mesh::UnitQuad();
  auto& meshes = Loaded();
  auto it = meshes.find(path);
  // A stored null returns here as well, so a missing or broken file is read and reported once, not
  // on every request.
  if (it != meshes.end()) return it->second.get();
  // Kept in the name table as it loads, so a renderer pointed at it in play copies no path.
  InternedName::Intern(path);
  Mesh* mesh = (meshes[path] = ReadModelFile(path)).get();
  // Models are read while loading: onto the GPU now, so a draw first met in
  // play uploads nothing, and the triangles stay only there.
  if (mesh) Renderer::Main().KeepOnGpu(*mesh);
  return mesh;
}

// Finds the file through the mesh's name, which Parse set to the model path. The new mesh belongs
// to the caller and isn't put in Loaded().
std::unique_ptr<Mesh> Models::Reread(const Mesh& released) {
  std::unique_ptr<Mesh> mesh = ReadModelFile(released.name());
  // The released mesh has no indices left but remembers their count, so the triangle totals can
  // still be compared. A mismatch is only logged, and the new mesh is returned.
  if (mesh && mesh->indices.size() / 3 != released.triangleCount()) {
    Log::Error("Models: \"" + released.name() + "\" changed on disk since it was loaded; drawing it as it is now");
  }
  return mesh;
}

// Destroys the meshes, so pointers from Get into the map end here. Later requests read the files
// again, including those that failed before.
void Models::Clear() { Loaded().clear(); }

}  // namespace engine
