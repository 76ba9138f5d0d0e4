// dd_preview: renders templates or models offscreen (SDL_VIDEODRIVER=offscreen,
// Mesa llvmpipe) on a patch of grass tiles, seen from the game camera's angle,
// and writes a PNG. It is how the content artists look at their work.
//
//   dd_preview -o /tmp/trees.png Floors/tree_01 Floors/tree_02 Cubes/cat@1,-2
//   dd_preview -o /tmp/patch.png --layout patch.txt --palette palette_dusk
//
// Game components that the engine does not know (NailBoard, Key ...) are
// stood in by inert components, so the tool only needs the engine and shows
// what a template looks like, not what it does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_registration.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/models.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/render/window_sdl.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"
#include "tools/preview/preview_layout.h"

using namespace engine;

namespace {

// The game camera: rotation and offset from the point it follows.
const Vec3 kCameraEuler{40, 343, 0};
// Only the length of this offset is used, about 16.76 units; the direction comes from the angles
// above. At the default zoom of 0.6 the camera stands about 10 units from its focus.
const Vec3 kCameraOffset{3.6f, 12.0f, -11.13f};

// Everything the command line can set, with the values used when an option is absent. The usage
// text repeats these defaults as plain words, so a change here has to be made there too.
struct Options {
  std::string output = "/tmp/dd_preview.png";
  std::string assets = DD_ASSETS_DIR;
  std::string palette = "palette_default";
  std::string ground = "Floors/grass_01";
  bool mixedGround = false;  // the map's mix: mostly grass_01, a few grass_03/04
  bool sea = true;
  int width = 1280, height = 720;
  int columns = 5, spacing = 2, margin = 2;
  float zoom = 0.6f;  // fraction of the game camera's distance
  float fov = 40.0f;
  float seconds = 0.0f;  // simulated before the shot (particles, spinning)
  Vec3 lightEuler{50, 35, 0};
  float turn = 0;  // degrees every item is turned about up (180 shows the faces)
  bool dump = false;
  std::vector<preview::Item> items;
};

const char* kUsage =
    "usage: dd_preview [options] ITEM...\n"
    "  ITEM             template path (\"Floors/tree_01\", \"Cubes/cat\"), or model:PATH for a bare model,\n"
    "                   optionally @x,z[,y] to pick its cell (and height)\n"
    "  -o FILE          output PNG (default /tmp/dd_preview.png)\n"
    "  --layout FILE    more items, one \"x z path [y|-] [yaw] [scaleY]\" per line\n"
    "  --palette NAME   palette_default | palette_autumn | palette_dusk\n"
    "  --size WxH       image size in pixels (default 1280x720)\n"
    "  --cols N         items per row of the automatic layout (default 5)\n"
    "  --spacing N      cells between automatically placed items (default 2)\n"
    "  --margin N       ground cells around the items (default 2)\n"
    "  --ground PATH    ground tile template (default Floors/grass_01; \"none\" for no ground)\n"
    "  --mixed-ground   ground as the map mixes it (grass_01 with some grass_03/grass_04)\n"
    "  --no-sea         no sea plane under the tiles\n"
    "  --zoom F         camera distance as a fraction of the game's (default 0.6)\n"
    "  --fov DEG        vertical field of view (default 40)\n"
    "  --time S         seconds to simulate before the shot (default 0)\n"
    "  --light X,Y      sun pitch and yaw in degrees (default 50,35)\n"
    "  --turn DEG       turn every item about up (180: cubes face the camera)\n"
    "  --dump           print every built object with its components\n";

// Both numbers have to be read: "1280x720" passes, while "1280" alone yields one number and is
// refused.
bool ParseSize(const std::string& text, int& w, int& h) { return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2; }

// Fills o from left to right, so a repeated option keeps its last value, while items add up in the
// order given, those from layout files included. It returns false after bad input, and main then
// exits with 2.
bool ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as the value and moves i onto it, so the loop does not read it
    // again as an option or item. A leading minus is accepted here, which lets "--turn -90" work.
    auto next = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "dd_preview: %s needs a value\n", a.c_str());
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "-o") {
      if (!next(o.output)) return false;
    } else if (a == "--assets") {
      if (!next(o.assets)) return false;
    } else if (a == "--palette") {
      if (!next(o.palette)) return false;
    } else if (a == "--ground") {
      if (!next(o.ground)) return false;
    } else if (a == "--mixed-ground") {
      o.mixedGround = true;
    } else if (a == "--no-sea") {
      o.sea = false;
    } else if (a == "--dump") {
      o.dump = true;
    } else if (a == "--layout") {
      std::string error;
      // An empty error means that the value itself was missing, which next has already reported; a
      // second message is printed only for a layout that failed.
      if (!next(v) || !preview::ParseLayoutFile(v, o.items, error)) {
        if (!error.empty()) std::fprintf(stderr, "dd_preview: %s\n", error.c_str());
        return false;
      }
    } else if (a == "--size") {
      if (!next(v) || !ParseSize(v, o.width, o.height)) return false;
    } else if (a == "--cols" || a == "--spacing" || a == "--margin") {
      // The nested conditional below yields the chosen field itself, so one assignment serves all
      // three options.
      if (!next(v)) return false;
      (a == "--cols" ? o.columns : a == "--spacing" ? o.spacing : o.margin) = std::atoi(v.c_str());
    } else if (a == "--zoom" || a == "--fov" || a == "--time" || a == "--turn") {
      if (!next(v)) return false;
      (a == "--zoom" ? o.zoom : a == "--fov" ? o.fov : a == "--time" ? o.seconds : o.turn) =
          std::strtof(v.c_str(), nullptr);
    } else if (a == "--light") {
      // Pitch and yaw are both required; the third angle keeps its 0.
      if (!next(v) || std::sscanf(v.c_str(), "%f,%f", &o.lightEuler.x, &o.lightEuler.y) != 2) return false;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "dd_preview: unknown option %s\n%s", a.c_str(), kUsage);
      return false;
    } else {
      preview::Item item;
      std::string error;
      if (!preview::ParseItem(a, item, error)) {
        std::fprintf(stderr, "dd_preview: %s\n", error.c_str());
        return false;
      }
      o.items.push_back(item);
    }
  }
  return true;
}

// Stands in for a game component: accepts its fields and does nothing.
class InertComponent : public Component {};

// Every component type and its field names used by a template and the
// templates it nests.
void CollectTypes(const std::string& assets, const std::string& path, std::set<std::string>& seen,
                  std::map<std::string, std::set<std::string>>& types) {
  // Each path is read once. This also ends the recursion when templates nest each other in a
  // circle.
  if (!seen.insert(path).second) return;
  std::ifstream in(assets + "/" + path + ".json");
  if (!in) return;  // the loader reports the missing file itself
  // Parsing without exceptions gives a discarded value for broken JSON; that is not an object, so
  // visit returns at once and nothing is collected.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  // A std::function, because the lambda has to call itself for child nodes and needs a name it can
  // capture.
  std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
    if (!node.is_object()) return;
    if (node.contains("template") && node["template"].is_string())
      CollectTypes(assets, node["template"].get<std::string>(), seen, types);
    if (node.contains("components") && node["components"].is_array()) {
      for (const nlohmann::json& c : node["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        auto& fields = types[c["type"].get<std::string>()];
        for (const auto& [key, value] : c.items())
          if (key != "type" && key != "enabled") fields.insert(key);
      }
    }
    if (node.contains("children") && node["children"].is_array())
      for (const nlohmann::json& child : node["children"]) visit(child);
  };
  visit(doc);
}

void RegisterStandIns(const Options& o) {
  std::set<std::string> seen;
  std::map<std::string, std::set<std::string>> types;
  for (const preview::Item& item : o.items)
    if (!item.isModel) CollectTypes(o.assets, item.path, seen, types);
  // The grass variants and the sea are scanned even if this run does not place them; that costs a
  // few file reads and keeps the list independent of the options.
  for (const std::string& ground : {o.ground, std::string("Floors/grass_03"), std::string("Floors/grass_04"),
                                    std::string("Floors/sea")})
    CollectTypes(o.assets, ground, seen, types);
  ComponentRegistry& registry = ComponentRegistry::Main();
  for (const auto& [type, fields] : types) {
    if (registry.Has(type)) continue;
    auto builder = registry.Register<InertComponent>(type);
    // Each setter accepts its value and drops it; returning true tells the loader that the field
    // was handled.
    for (const std::string& field : fields)
      builder.Setter(field, [](InertComponent&, const nlohmann::json&, FieldContext&) { return true; });
    Log::Info("dd_preview: " + type + " is a game component; shown by an inert stand-in");
  }
}

bool TemplateExists(const Options& o, const std::string& path) {
  return std::ifstream(o.assets + "/" + path + ".json").good();
}

// Prints one line per object and then its children, indented two spaces more per level. Positions
// and angles are local, so they can be compared with the numbers in the template.
void Dump(const GameObject* object, int depth) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  const Vec3 p = object->transform().localPosition();
  const Vec3 e = object->transform().localEulerAngles();
  char place[160];
  // The buffer bounds the text: an overlong line would be cut short, not written past the end.
  std::snprintf(place, sizeof place, " pos(%.2f %.2f %.2f) rot(%.0f %.0f %.0f)%s", p.x, p.y, p.z, e.x, e.y, e.z,
                object->activeSelf() ? "" : " [inactive]");
  line += object->name() + place;
  for (const auto& c : object->components()) line += " " + c->TypeName();
  std::puts(line.c_str());
  for (const GameObject* child : object->children()) Dump(child, depth + 1);
}

// Makes one object from a template or a bare model. It returns null when the template cannot be
// instantiated, and the caller decides whether to report that.
GameObject* Build(const Options& o, const std::string& path, bool isModel, const Vec3& position, float yaw,
                  const Vec3& scale) {
  GameObject* object = nullptr;
  if (isModel) {
    object = GameObject::Create(path);
    object->AddComponent<MeshRenderer>()->model = path;
  } else {
    // Placed while it is built, so bursts that play on awake start in place.
    object = Resources::Instantiate(path, position, math::Euler(0, yaw, 0));
    if (!object) return nullptr;
  }
  Transform& t = object->transform();
  // A bare model was created without a place, so it gets one here; a template received its own
  // while it was built.
  if (isModel) {
    t.SetLocalPosition(position);
    t.SetLocalRotation(math::Euler(0, yaw, 0));
  }
  // Multiplied, not assigned, so the template's own scale survives: a template at 2 with an item
  // scale of 1.5 ends at 3.
  t.SetLocalScale(t.localScale() * scale);
  if (o.dump) Dump(object, 0);
  return object;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) return 2;
  // Ground alone is a valid picture: without items the cell range stays 0 to 0, and a margin of 2
  // gives 5 by 5 tiles.
  if (o.items.empty() && o.ground == "none") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The last argument of 0 keeps a driver the caller has already set. It has to come before the
  // window is opened, because SDL reads the variable when it starts its video part.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Log::SetLevel(LogLevel::Info);
  Resources::SetRoot(o.assets);
  RenderAssets::SetRoot(o.assets);
  RegisterRenderComponents();
  RegisterPhysicsComponents();
  RegisterStandIns(o);
  // Gives items without a cell their place. The cell range below is measured from the result, so
  // this has to come first.
  preview::AutoPlace(o.items, o.columns, o.spacing);

  Window window;
  WindowSettings settings;
  settings.width = o.width;
  settings.height = o.height;
  settings.hidden = true;
  settings.vsync = false;
  // The renderer is started only if the window opened, because it needs that window's GL context.
  if (!window.Open(settings) || !Renderer::Main().Init(&window)) {
    std::fputs("dd_preview: no GL context (is SDL_VIDEODRIVER=offscreen and Mesa installed?)\n", stderr);
    return 1;
  }
  Time::Reset();
  Scene scene;
  // Build creates objects without naming a scene, so the active one has to be set before the first
  // of them.
  Scene::SetActive(&scene);

  if (o.palette != "palette_default") {
    const Image* palette = Textures::Get("palettes/" + o.palette);
    if (!palette) return 1;
    // Changes the materials themselves, not single objects, so one pass before building recolours
    // everything drawn with them.
    for (const char* name : {"deco_mat", "deco_mat_noshadow"}) Materials::Get(name)->SetTexture("_MainTex", palette);
  }

  // Cells the items cover, and which of them have their own ground or none.
  int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  std::set<std::pair<int, int>> noGround;
  for (size_t i = 0; i < o.items.size(); ++i) {
    const preview::Item& item = o.items[i];
    // The first item seeds the range. Starting from 0 would stretch the ground to the origin:
    // items at x 5 to 7 should cover 5 to 7, not 0 to 7.
    if (i == 0 || item.x < minX) minX = item.x;
    if (i == 0 || item.x > maxX) maxX = item.x;
    if (i == 0 || item.z < minZ) minZ = item.z;
    if (i == 0 || item.z > maxZ) maxZ = item.z;
    const preview::Placement placement = preview::PlacementFor(item.path);
    // Items that bring their own ground or stand on water leave a gap in the tiles; the sea
    // template is the exception and keeps the tile in its cell.
    if ((placement.replacesGround || placement.onWater) && item.path != "Floors/sea") noGround.insert({item.x, item.z});
  }

  if (o.ground != "none") {
    // A fixed seed, so the same arguments give the same mix of tiles and two pictures can be
    // compared.
    Random random(7);
    // The margin is added on all sides: items at x 0 to 4 with a margin of 2 give tiles from -2 to
    // 6, nine columns.
    for (int z = minZ - o.margin; z <= maxZ + o.margin; ++z) {
      for (int x = minX - o.margin; x <= maxX + o.margin; ++x) {
        // A cell left out draws no random number, so with mixed ground a new gap also changes the
        // tiles chosen after it.
        if (noGround.count({x, z})) continue;
        std::string ground = o.ground;
        if (o.mixedGround) {
          // One roll decides the tile: above 0.95 gives grass_04, above 0.90 grass_03, about one
          // in twenty each, and the rest keep the chosen ground. The higher limit has to be tested
          // first, or the lower one would take its share.
          const float roll = random.Value();
          if (roll > 0.95f) ground = "Floors/grass_04";
          else if (roll > 0.90f) ground = "Floors/grass_03";
        }
        // A ground name without a template file is taken as a bare model, so --ground also accepts
        // a model path.
        const bool isModel = !TemplateExists(o, ground);
        Build(o, ground, isModel, Vec3(x, 0, z), 0, Vec3(1));
      }
    }
  }
  // One sea object, centred on the items: cells -1 to 4 put it at 1.5. Without its template it is
  // left out and the picture is still made.
  if (o.sea && TemplateExists(o, "Floors/sea")) Build(o, "Floors/sea", false, Vec3((minX + maxX) * 0.5f, 0, (minZ + maxZ) * 0.5f), 0, Vec3(1));

  for (const preview::Item& item : o.items) {
    const preview::Placement placement = preview::PlacementFor(item.path);
    // A hole counts in the cell range above, but no object is built for it.
    if (placement.isHole) continue;
    // A height given with the item wins over the usual one for its template.
    const Vec3 position(item.x, item.y.value_or(placement.y), item.z);
    // An item that fails is reported and skipped; the others are still drawn, and the exit code
    // does not change.
    if (!Build(o, item.path, item.isModel, position, item.yaw + o.turn, placement.scale * item.scale))
      std::fprintf(stderr, "dd_preview: could not build %s\n", item.path.c_str());
  }

  // The game's angle and distance, aimed so the middle of the items is the
  // middle of the picture (the game's offset aims a little past its focus).
  const Vec3 focus((minX + maxX) * 0.5f, 0.3f, (minZ + maxZ) * 0.5f);
  GameObject* cameraObject = GameObject::Create("Camera");
  // The rotation has to be set before the position, which is worked out from the forward direction
  // it gives.
  cameraObject->transform().SetEulerAngles(kCameraEuler);
  const float distance = glm::length(kCameraOffset) * o.zoom;
  cameraObject->transform().SetPosition(focus - cameraObject->transform().forward() * distance);
  Camera* camera = cameraObject->AddComponent<Camera>();
  camera->fieldOfView = o.fov;
  camera->backgroundColor = Color(0.55f, 0.78f, 0.93f, 1);
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles(o.lightEuler);
  sun->AddComponent<Light>();

  FrameLoop loop(scene);
  constexpr double kFrame = 1.0 / 60.0;
  // Adding 0.5 rounds to the nearest frame, so 1.5 s gives 90 frames even if the division lands
  // just below. At least one frame runs, even with the default time of 0.
  const int frames = std::max(1, static_cast<int>(o.seconds / kFrame + 0.5));
  loop.Run(frames, kFrame);

  // Left empty: the renderer expects a UI list, and the picture shows only the scene.
  UiDrawList ui;
  Renderer::Main().RenderFrame(scene, ui);
  Image image;
  const bool ok = Renderer::Main().ReadScreen(image) && Textures::SavePng(image, o.output);
  if (ok) std::printf("dd_preview: wrote %s (%dx%d)\n", o.output.c_str(), image.width(), image.height());
  // Taken down from the inside out: the scene's objects first, then the renderer while its window
  // and GL context still exist, and the window last.
  scene.Clear();
  Renderer::Main().Shutdown();
  window.Close();
  return ok ? 0 : 1;
}
