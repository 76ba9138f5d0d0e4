// Resources: everything loaded by path. Templates ("Floors/tree_01" is
// <root>/Floors/tree_01.json; the format is in template.h) are parsed once,
// cached and built into scene objects; other assets (models, textures, clips)
// come from loaders that their modules register per type, so this module
// depends on none of them. Scenes are templates under "scenes/".
//
// Failures never crash: a missing or broken resource logs one line naming
// its path and problem (once per path) and the caller gets null.
// Single-threaded, like the rest of the scene code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "engine/core/math.h"
#include "engine/resources/template.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

class Resources {
 public:
  // The assets folder every path is read from (default "assets").
  static void SetRoot(std::string assetsFolder);
  static const std::string& Root();
  // <root>/<path>.<extension>, or <root>/<path> when the extension is empty.
  static std::string FilePath(std::string_view path, std::string_view extension);

  // --- Templates -----------------------------------------------------------
  // Parsed on first use and cached; null (one logged line) when missing or malformed.
  static std::shared_ptr<const Template> LoadTemplate(const std::string& path);

  // Loads a template now and keeps it cached through ReleaseUnreferenced, so
  // a run that first builds it late (an effect, a rare spawn) does not parse
  // it in the middle of a frame. False (logged) when it cannot be loaded.
  static bool Prewarm(const std::string& path);
  // Prewarms every template of one folder ("Effects"; not its subfolders).
  // Returns how many it keeps; a missing folder warns and keeps none.
  static size_t PrewarmFolder(const std::string& folder);

  // Builds a copy of the template under `parent` (a root of the active scene
  // when null) with the template's local placement, or at a world position
  // and rotation. Every field is set and every reference resolved before any
  // Awake/OnEnable runs. Null when the template cannot be loaded.
  static GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);
  static GameObject* Instantiate(const std::string& path, const Vec3& position, const Quat& rotation,
                                 Transform* parent = nullptr);
  static GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
  static GameObject* Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                                 Transform* parent = nullptr);
  // Into a given scene rather than the active one (as a root).
  static GameObject* Instantiate(Scene& scene, const std::string& path);

  // Clones an existing tree. Parts built from a template (see TemplateInfo)
  // are built again from it, then given the original's names, activity,
  // layers, local transforms and component enabled flags; children added at
  // runtime are cloned too. Parts with no template copy only their hierarchy
  // and transforms (one warning names them). Without a parent the clone is a
  // root at the original's world placement; with one it keeps the local values.
  static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  static GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                                 Transform* parent = nullptr);

  // --- Scenes --------------------------------------------------------------
  // Fills `scene` from the template "scenes/<name>": the children of its root
  // become the scene's root objects (the root itself is only a container; its
  // components, if any, are ignored with a warning). References in a scene
  // template are paths from the scene's roots.
  static bool BuildScene(Scene& scene, const std::string& name);
  // Makes Scene::LoadScene(name) use BuildScene.
  static void InstallSceneLoader();

  // --- Typed assets --------------------------------------------------------
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& path)>;

  // Adds a loader for assets of type T. Load<T> asks the loader whose `kind`
  // equals the path's extension first, then every loader of T in the order
  // registered, until one returns an asset. `kind` also names it in log lines
  // ("png", "model", "clip"). A loader returns null, without logging, when it
  // has nothing at that path; Resources logs the one line.
  template <class T>
  static void RegisterLoader(std::string kind, Loader<T> loader) {
    RegisterErased(typeid(T), std::move(kind),
                   [loader = std::move(loader)](const std::string& path) -> std::shared_ptr<void> {
                     return loader(path);
                   });
  }
  // The cached asset, loading it on first use; null (logged once) when no loader has it.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
  }
  // Whether an asset of type T at `path` is in the cache.
  template <class T>
  static bool IsCached(const std::string& path) {
    return IsCachedErased(typeid(T), path);
  }

  // --- Memory --------------------------------------------------------------
  // Drops cached assets nobody else holds, and cached templates that no live
  // instance or other template holds and that were not used for
  // `minIdleSeconds` of unscaled engine time; forgets failed lookups. Returns
  // how many assets and templates it freed.
  static size_t ReleaseUnreferenced(double minIdleSeconds = 30.0);
  // Empties every cache (tests, shutdown). Loaders stay registered.
  static void Clear();
  // Forgets every registered loader.
  static void RemoveLoaders();
  static size_t cachedTemplateCount();
  static size_t cachedAssetCount();

 private:
  using ErasedLoader = std::function<std::shared_ptr<void>(const std::string&)>;
  static void RegisterErased(std::type_index type, std::string kind, ErasedLoader loader);
  static std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);
  static bool IsCachedErased(std::type_index type, const std::string& path);
};

}  // namespace engine
