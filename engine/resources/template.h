// Template: a parsed object tree from a JSON document under assets/, built
// into scene objects as many times as needed without touching the file again.
//
// Format. A template names one object; its children are objects of the same
// shape. Every key is optional.
//
//   {
//     "name": "tree_01",                 // default: the last segment of the path
//     "active": true,                    // default true
//     "layer": "Default",                // layer name or number; default: the parent's layer
//     "position": [0, 0, 0],             // local, default [0,0,0]
//     "rotation": [0, 90, 0],            // Euler degrees [x,y,z] or quaternion [x,y,z,w]
//     "scale": [1, 1, 1],                // [x,y,z] or one number for all three
//     "components": [
//       { "type": "MeshRenderer", "enabled": true, "model": "Floors/tree_01", "castShadows": true }
//     ],
//     "children": [ { ...same shape... },
//                   { "template": "Floors/key", "name": "key", "position": [0, 1, 0] } ]
//   }
//
// A component entry holds "type" (a name registered in ComponentRegistry),
// optional "enabled" and the component's registered fields. Object
// references in fields are paths relative to the root of the template they
// are written in: "" or "." is the root, "anchor/default" a descendant,
// "/Root/child" a path from a scene root. They resolve after the whole tree
// exists, so a reference may name a later sibling.
//
// A child written as {"template": "Other/path", ...} nests that template; the
// keys "name", "active", "layer", "position", "rotation" and "scale" beside it
// override the nested root's. Nesting a template inside itself, directly or
// through others, is refused.
//
// Problems: malformed JSON (numbers out of range included), nesting deeper
// than kMaxDepth, an unknown component type, a wrong structure
// (say "children" not an array) or a broken nested template fail the whole
// template. An unknown field, key or layer name is dropped with a warning when
// the template is parsed (keys starting with "//" are comments); a field value of the wrong type is logged once (naming field and
// expected type) and the component keeps its default, the rest loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object_blocks.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

class Template : public std::enable_shared_from_this<Template> {
 public:
  // JSON nested deeper than this is refused (an object level is two: the
  // object and its "children" array); authored templates stay far below it.
  static constexpr int kMaxDepth = 64;

  // Resolves a nested template while parsing; on failure returns null and
  // says why in `error`. Resources supplies one that caches and guards cycles.
  using NestedLoader = std::function<std::shared_ptr<const Template>(const std::string& path, std::string& error)>;

  // Parses a JSON document. `path` names the template in log lines and is its
  // identity for cloning. Returns null with `error` set on failure; unknown
  // fields are logged as warnings here.
  static std::shared_ptr<const Template> Parse(const std::string& path, std::string_view text,
                                               const NestedLoader& nested, std::string& error);

  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  const std::string& path() const { return path_; }
  // Objects one instance creates, nested templates included.
  size_t objectCount() const { return objectCount_; }

  // Builds one instance under `parent` (a root of `scene` when null) and
  // returns its root. Object references are queued on `deferred`; the caller
  // runs them, inside Scene::BeginConstruction/EndConstruction, once every
  // object it is building exists.
  GameObject* Build(Scene& scene, Transform* parent, std::vector<std::function<void()>>& deferred) const;
  // Builds the root's children as roots of `scene` (scene templates); their
  // references are read relative to the scene.
  void BuildChildrenAsRoots(Scene& scene, std::vector<std::function<void()>>& deferred) const;
  // Whether the root carries components (which BuildChildrenAsRoots leaves out).
  bool RootHasComponents() const;
  // Components an instance's root is built with (its TemplateInfo included).
  size_t RootComponentCount() const;
  // Adds to `need` the blocks `copies` instances take from the scene's block
  // lists (objects, components, their lists), so they can wait before play.
  void CountBlocks(object_blocks::Need& need, size_t copies) const;

  struct Node;

 private:
  Template();
  std::string path_;
  std::unique_ptr<Node> root_;
  size_t objectCount_ = 0;
};

}  // namespace engine
