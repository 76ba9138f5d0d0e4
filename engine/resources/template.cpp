// Template: parsing a JSON object tree once into nodes, and building scene
// objects from those nodes. The format is described in template.h.
#include "engine/resources/template.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/template_info.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"

namespace engine {

using nlohmann::json;

struct Template::Node {
  struct FieldEntry {
    std::string name;
    json value;
    std::string where;              // "Template 'P': object 'a/b': Door.target", for log lines
    mutable bool reported = false;  // a bad value is logged once, not once per instance
  };
  struct ComponentEntry {
    const ComponentRegistry::TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldEntry> fields;
  };

  std::string name;
  bool active = true;
  int layer = Layers::kDefault;
  Vec3 position{0, 0, 0};
  Quat rotation = math::Identity();
  Vec3 scale{1, 1, 1};
  std::vector<ComponentEntry> components;
  std::vector<Node> children;

  // A nested template; the flags say which of the values above override its root.
  std::shared_ptr<const Template> nested;
  bool hasName = false, hasActive = false, hasLayer = false;
  bool hasPosition = false, hasRotation = false, hasScale = false;
};

namespace {

struct ParseState {
  const std::string& path;
  const Template::NestedLoader& nested;
  std::string error;  // the first problem that fails the template
  size_t objects = 0;
};

bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// A value for an error line, cut short: the value may be a whole subtree.
std::string Brief(const json& j) {
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > 80) text = text.substr(0, 77) + "...";
  return text;
}

// "line L, column C" of byte offset `at` in `text`.
std::string LineAndColumn(std::string_view text, size_t at) {
  at = std::min(at, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// One line for a JSON library exception: what was wrong and where in the text.
std::string DescribeJsonError(const json::exception& e, std::string_view text) {
  // what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
  std::string message = e.what();
  const size_t bracket = message.find("] ");
  if (bracket != std::string::npos) message = message.substr(bracket + 2);
  if (dynamic_cast<const json::parse_error*>(&e)) return "JSON " + message;
  // Out-of-range numbers ("number overflow parsing '1e999'") carry no position: find the token.
  const size_t open = message.find('\'');
  const size_t close = open == std::string::npos ? open : message.find('\'', open + 1);
  if (close != std::string::npos) {
    const size_t at = text.find(std::string_view(message).substr(open + 1, close - open - 1));
    if (at != std::string_view::npos) return "JSON " + message + " at " + LineAndColumn(text, at);
  }
  return "JSON " + message;
}

// The "name" of an entry for log lines, before its keys are checked.
std::string NameOr(const json& j, const std::string& fallback) {
  auto it = j.find("name");
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// One name of an object path in log lines, cut to kMaxSegment characters: a
// path is at most kMaxDepth of them, so the paths kept for every node and
// field grow with the template's size, never with its depth times its names.
constexpr size_t kMaxSegment = 64;
std::string Segment(const std::string& name) {
  return name.size() <= kMaxSegment ? name : name.substr(0, kMaxSegment - 3) + "...";
}

std::string LastSegment(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the object keys shared by plain and nested nodes. Returns false with
// state.error set on a value of the wrong type.
bool ReadObjectKeys(const json& j, Template::Node& node, const std::string& where, ParseState& state) {
  FieldContext ctx;
  auto fail = [&](const char* key) {
    state.error = "object '" + where + "': \"" + key + "\": " + ctx.error;
    return false;
  };
  if (auto it = j.find("name"); it != j.end()) {
    if (!ComponentRegistry::AssignField(node.name, *it, ctx)) return fail("name");
    node.hasName = true;
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!ComponentRegistry::AssignField(node.active, *it, ctx)) return fail("active");
    node.hasActive = true;
  }
  if (auto it = j.find("layer"); it != j.end()) {
    if (it->is_string()) {
      const int layer = Layers::NameToLayer(it->get<std::string>());
      if (layer < 0) {
        Log::Warning("[Resources] Template '" + state.path + "': object '" + where + "': unknown layer '" +
                     it->get<std::string>() + "'; using the parent's");
      } else {
        node.layer = layer;
        node.hasLayer = true;
      }
    } else if (int layer = 0; ComponentRegistry::AssignField(layer, *it, ctx) && layer >= 0 &&
                              layer < Layers::kCount) {
      node.layer = layer;
      node.hasLayer = true;
    } else {
      ctx.error = "expected a layer name or a number 0.." + std::to_string(Layers::kCount - 1);
      return fail("layer");
    }
  }
  if (auto it = j.find("position"); it != j.end()) {
    if (!ComponentRegistry::AssignField(node.position, *it, ctx)) return fail("position");
    node.hasPosition = true;
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    if (!ComponentRegistry::AssignField(node.rotation, *it, ctx)) return fail("rotation");
    node.hasRotation = true;
  }
  if (auto it = j.find("scale"); it != j.end()) {
    if (it->is_number()) {
      node.scale = Vec3(it->get<float>());
    } else if (!ComponentRegistry::AssignField(node.scale, *it, ctx)) {
      return fail("scale");
    }
    node.hasScale = true;
  }
  return true;
}

bool ParseComponent(const json& j, Template::Node::ComponentEntry& entry, const std::string& where,
                    ParseState& state) {
  if (!j.is_object()) {
    state.error = "object '" + where + "': a component entry must be an object, got " + Brief(j);
    return false;
  }
  auto type = j.find("type");
  if (type == j.end() || !type->is_string()) {
    state.error = "object '" + where + "': a component entry needs a \"type\" string";
    return false;
  }
  const std::string typeName = type->get<std::string>();
  entry.type = ComponentRegistry::Main().Find(typeName);
  if (!entry.type) {
    state.error = "object '" + where + "': unknown component type '" + typeName + "'";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || IsComment(key)) continue;
    if (key == "enabled") {
      if (!it->is_boolean()) {
        state.error = "object '" + where + "': " + typeName + ".enabled: expected bool, got " + Brief(*it);
        return false;
      }
      entry.enabled = it->get<bool>();
      continue;
    }
    if (!entry.type->fields.count(key)) {
      Log::Warning("[Resources] Template '" + state.path + "': object '" + where + "': " + typeName +
                   " has no field '" + key + "'; ignored");
      continue;
    }
    Template::Node::FieldEntry field;
    field.name = key;
    field.value = *it;
    field.where = "Template '" + state.path + "': object '" + where + "': " + typeName + "." + key;
    entry.fields.push_back(std::move(field));
  }
  return true;
}

bool ParseNode(const json& j, Template::Node& node, int parentLayer, const std::string& parentWhere,
               ParseState& state) {
  if (!j.is_object()) {
    state.error = "object under '" + parentWhere + "': expected a JSON object, got " + Brief(j);
    return false;
  }
  node.layer = parentLayer;
  if (auto nested = j.find("template"); nested != j.end()) {
    if (!nested->is_string()) {
      state.error = "object under '" + parentWhere + "': \"template\" must be a path string";
      return false;
    }
    const std::string nestedPath = nested->get<std::string>();
    const std::string where = parentWhere + "/" + Segment(NameOr(j, LastSegment(nestedPath)));
    std::string error;
    node.nested = state.nested ? state.nested(nestedPath, error) : nullptr;
    if (!node.nested) {
      state.error = "object '" + where + "': " + (error.empty() ? "cannot load '" + nestedPath + "'" : error);
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      static const char* const kOverrides[] = {"template", "name", "active", "layer", "position", "rotation", "scale"};
      bool known = IsComment(it.key());
      for (const char* k : kOverrides) known = known || it.key() == k;
      if (!known) {
        Log::Warning("[Resources] Template '" + state.path + "': object '" + where + "': key '" + it.key() +
                     "' is not allowed beside \"template\"; ignored");
      }
    }
    state.objects += node.nested->objectCount();
    return ReadObjectKeys(j, node, where, state);
  }

  node.name = parentWhere.empty() ? LastSegment(state.path) : "GameObject";
  const std::string provisional =
      parentWhere.empty() ? Segment(node.name) : parentWhere + "/" + Segment(NameOr(j, node.name));
  if (!ReadObjectKeys(j, node, provisional, state)) return false;
  const std::string where = parentWhere.empty() ? Segment(node.name) : parentWhere + "/" + Segment(node.name);
  ++state.objects;

  for (auto it = j.begin(); it != j.end(); ++it) {
    static const char* const kKeys[] = {"name",  "active",     "layer",   "position",
                                        "rotation", "scale", "components", "children"};
    bool known = IsComment(it.key());
    for (const char* k : kKeys) known = known || it.key() == k;
    if (!known) {
      Log::Warning("[Resources] Template '" + state.path + "': object '" + where + "': unknown key '" + it.key() +
                   "'; ignored");
    }
  }
  if (auto components = j.find("components"); components != j.end()) {
    if (!components->is_array()) {
      state.error = "object '" + where + "': \"components\" must be an array";
      return false;
    }
    node.components.resize(components->size());
    for (size_t i = 0; i < components->size(); ++i) {
      if (!ParseComponent((*components)[i], node.components[i], where, state)) return false;
    }
  }
  if (auto children = j.find("children"); children != j.end()) {
    if (!children->is_array()) {
      state.error = "object '" + where + "': \"children\" must be an array";
      return false;
    }
    node.children.resize(children->size());
    for (size_t i = 0; i < children->size(); ++i) {
      if (!ParseNode((*children)[i], node.children[i], node.layer, where, state)) return false;
    }
  }
  return true;
}

struct BuildState {
  Scene& scene;
  std::vector<std::function<void()>>& deferred;
};

void ApplyFields(const Template::Node::ComponentEntry& entry, Component& component, GameObject* refRoot,
                 GameObject* owner, BuildState& state) {
  for (const Template::Node::FieldEntry& field : entry.fields) {
    auto setter = entry.type->fields.find(field.name);
    if (setter == entry.type->fields.end()) continue;  // the type was registered again without this field
    FieldContext ctx;
    ctx.root = refRoot;
    ctx.owner = owner;
    ctx.deferred = &state.deferred;
    ctx.where = &field.where;
    ctx.reported = &field.reported;
    bool ok = false;
    try {
      ok = setter->second(component, field.value, ctx);
    } catch (const std::exception& e) {
      // Custom setters often read with json::get, which throws on a wrong type.
      ctx.error = e.what();
    }
    if (!ok && !field.reported) {
      field.reported = true;
      Log::Error("[Resources] " + field.where + ": " + (ctx.error.empty() ? "value refused" : ctx.error) +
                 "; keeping the default");
    }
  }
}

// `refRoot` is what references are relative to: the template's root, or null
// for the children of a scene template (relative to the scene).
GameObject* BuildNode(const Template::Node& node, Transform* parent, GameObject* refRoot, bool sceneRelative,
                      BuildState& state) {
  if (node.nested) {
    GameObject* object = node.nested->Build(state.scene, parent, state.deferred);
    if (node.hasName) object->SetName(node.name);
    if (node.hasLayer) object->SetLayer(node.layer);
    if (node.hasPosition) object->transform().SetLocalPosition(node.position);
    if (node.hasRotation) object->transform().SetLocalRotation(node.rotation);
    if (node.hasScale) object->transform().SetLocalScale(node.scale);
    if (node.hasActive) object->SetActive(node.active);
    return object;
  }
  GameObject* object = GameObject::Create(state.scene, node.name, parent);
  // One more component than written: the root of an instance gets its TemplateInfo.
  object->Reserve(node.components.size() + 1, node.children.size());
  if (!refRoot && !sceneRelative) refRoot = object;
  object->SetLayer(node.layer);
  Transform& transform = object->transform();
  transform.SetLocalPosition(node.position);
  transform.SetLocalRotation(node.rotation);
  transform.SetLocalScale(node.scale);
  // Inactive before components attach, so nothing below it is queued to wake.
  if (!node.active) object->SetActive(false);
  for (const Template::Node::ComponentEntry& entry : node.components) {
    Component* component = object->AddComponent(entry.type->factory());
    if (!entry.enabled) component->SetEnabled(false);
    ApplyFields(entry, *component, refRoot, object, state);
  }
  for (const Template::Node& child : node.children) {
    BuildNode(child, &transform, refRoot, sceneRelative, state);
  }
  return object;
}

}  // namespace

Template::Template() = default;
Template::~Template() = default;

std::shared_ptr<const Template> Template::Parse(const std::string& path, std::string_view text,
                                                const NestedLoader& nested, std::string& error) {
  json document;
  try {
    // The depth check runs inside the library's own iterative parser, so the
    // recursive node parser below never goes deeper than kMaxDepth.
    bool tooDeep = false;
    document = json::parse(text.begin(), text.end(), [&tooDeep](int depth, json::parse_event_t, json&) {
      if (depth > kMaxDepth) tooDeep = true;
      return !tooDeep;
    });
    if (tooDeep) {
      error = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return nullptr;
    }
  } catch (const json::exception& e) {
    error = DescribeJsonError(e, text);
    return nullptr;
  }
  ParseState state{path, nested, {}, 0};
  auto node = std::make_unique<Node>();
  if (!document.is_object()) {
    error = "the document must be a JSON object";
    return nullptr;
  }
  try {
    if (!ParseNode(document, *node, Layers::kDefault, "", state)) {
      error = state.error;
      return nullptr;
    }
  } catch (const json::exception& e) {
    // A value read with the library's typed getters; nothing of the template is kept.
    std::string message = e.what();
    const size_t bracket = message.find("] ");
    if (bracket != std::string::npos) message = message.substr(bracket + 2);
    error = "JSON " + message;
    return nullptr;
  }
  std::shared_ptr<Template> result(new Template());
  result->path_ = path;
  result->root_ = std::move(node);
  result->objectCount_ = state.objects;
  return result;
}

GameObject* Template::Build(Scene& scene, Transform* parent, std::vector<std::function<void()>>& deferred) const {
  BuildState state{scene, deferred};
  GameObject* root = BuildNode(*root_, parent, nullptr, false, state);
  root->AddComponent<TemplateInfo>(shared_from_this());
  return root;
}

void Template::BuildChildrenAsRoots(Scene& scene, std::vector<std::function<void()>>& deferred) const {
  BuildState state{scene, deferred};
  for (const Node& child : root_->children) BuildNode(child, nullptr, nullptr, true, state);
}

bool Template::RootHasComponents() const { return !root_->components.empty(); }

size_t Template::RootComponentCount() const {
  return root_->nested ? root_->nested->RootComponentCount() : root_->components.size() + 1;
}

namespace {
// Mirrors BuildNode: what it takes from the block lists.
void CountNodeBlocks(const Template::Node& node, object_blocks::Need& need, size_t copies) {
  if (node.nested) {
    node.nested->CountBlocks(need, copies);
    return;
  }
  need.Add(sizeof(GameObject), copies);
  need.Add((node.components.size() + 1) * sizeof(std::unique_ptr<Component>), copies);
  if (!node.children.empty()) need.Add(node.children.size() * sizeof(GameObject*), copies);
  for (const Template::Node::ComponentEntry& entry : node.components) {
    if (entry.type->blockBytes > 0) need.Add(entry.type->blockBytes, copies);
  }
  for (const Template::Node& child : node.children) CountNodeBlocks(child, need, copies);
}
}  // namespace

void Template::CountBlocks(object_blocks::Need& need, size_t copies) const {
  CountNodeBlocks(*root_, need, copies);
  need.Add(sizeof(TemplateInfo), copies);
}

}  // namespace engine
