// Resources: the caches behind loading by path, instantiation of templates,
// cloning, scene loading and the typed-asset loaders.
#include "engine/resources/resources.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/resources/template_info.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// The reference calls one build queues, in a list kept for the next build,
// so a template copied in play queues them without the heap.
class DeferredCalls {
 public:
  // Takes over a spare list together with its capacity. The swap leaves this object's empty vector
  // in the pool, and pop_back then drops it. Only a build that finds no spare allocates room for
  // 16 calls.
  DeferredCalls() {
    auto& spares = Spares();
    if (spares.empty()) {
      calls_.reserve(16);
    } else {
      calls_.swap(spares.back());
      spares.pop_back();
    }
  }
  // Clearing destroys the queued closures but keeps the vector's capacity, which is what makes the
  // list worth returning. Once kSpares lists are waiting, further ones are simply freed.
  ~DeferredCalls() {
    calls_.clear();
    auto& spares = Spares();
    if (spares.size() < kSpares) spares.push_back(std::move(calls_));
  }
  DeferredCalls(const DeferredCalls&) = delete;
  DeferredCalls& operator=(const DeferredCalls&) = delete;
  std::vector<std::function<void()>>& calls() { return calls_; }
  // Runs the calls in the order they were queued. A call must not append to this same list,
  // because growing the vector would invalidate the loop; a build started from inside a call is
  // fine, since it gets its own DeferredCalls.
  void RunAll() {
    for (auto& resolve : calls_) resolve();
  }

 private:
  static constexpr size_t kSpares = 8;  // builds nested inside builds
  static std::vector<std::vector<std::function<void()>>>& Spares() {
    thread_local std::vector<std::vector<std::function<void()>>> spares = [] {
      std::vector<std::vector<std::function<void()>>> lists;
      lists.reserve(kSpares);
      return lists;
    }();
    return spares;
  }
  std::vector<std::function<void()>> calls_;
};

// A failed load is stored too, with a null source and its message, so later requests answer from
// here without reading the file again. `logged` is set by LoadTemplate, not by the quiet loader,
// so a failure first met while parsing another template can still be logged when someone asks for
// it directly.
struct TemplateEntry {
  std::shared_ptr<const Template> source;  // null when loading failed
  std::string error;
  bool logged = false;
  bool kept = false;  // prewarmed: ReleaseUnreferenced leaves it
  double lastUse = 0;
};

// `kind` is compared with a path's extension to choose who goes first, and it is also the name
// shown in the error line. Several entries may share a type, and their position in the vector is
// their priority.
struct LoaderEntry {
  std::type_index type;
  std::string kind;
  std::function<std::shared_ptr<void>(const std::string&)> load;
};

struct AssetEntry {
  std::shared_ptr<void> asset;  // null when no loader had it
};

struct State {
  std::string root = "assets";
  // Looked up by string_view: a template asked for by its path in play copies no string.
  struct PathHash {
    using is_transparent = void;
    // Hashing a string_view gives the same result as hashing an equal std::string, so a lookup by
    // view finds keys stored as strings. Both this hash and std::equal_to<> must be transparent,
    // otherwise find() would not accept a view.
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, TemplateEntry, PathHash, std::equal_to<>> templates;
  std::vector<std::string> loading;  // templates being parsed, outermost first: the cycle guard
  std::vector<LoaderEntry> loaders;
  std::map<std::pair<std::type_index, std::string>, AssetEntry> assets;
};

// Built on first call, so a module that registers a loader during start-up does not depend on the
// initialisation order of globals.
State& TheState() {
  static State state;
  return state;
}

// Gives the short type name for log lines: "engine::Texture" becomes "Texture". The demangler
// returns malloc'ed memory, hence std::free as the deleter; if it fails, the raw type name is
// used.
std::string TypeLabel(std::type_index type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  const size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

// "Floors/tree_01", "/Floors/tree_01" and "Floors/tree_01.json" name the same template.
std::string_view NormalisedView(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  constexpr std::string_view kSuffix = ".json";
  // The strict size test keeps a path that is nothing but ".json" from becoming empty. One suffix
  // is removed, so "a.json.json" becomes "a.json". The result still points into the caller's
  // characters and must not outlive them.
  if (path.size() > kSuffix.size() && path.ends_with(kSuffix)) path.remove_suffix(kSuffix.size());
  return path;
}

std::string NormaliseTemplatePath(std::string_view path) { return std::string(NormalisedView(path)); }

// False means the file could not be opened or the stream went bad. An empty file still returns
// true with empty text, leaving the verdict to the parser.
bool ReadWholeFile(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return !in.bad();
}

// Loads through the cache; on failure returns null with the reason in `error`
// ("Template 'P': ..."), logging nothing.
std::shared_ptr<const Template> LoadTemplateQuiet(const std::string& requested, std::string& error) {
  State& state = TheState();
  const double now = Time::unscaledTime();
  // A hit counts as a use even when the template is not built, which restarts its idle time for
  // ReleaseUnreferenced. A remembered failure hands back its stored message.
  if (auto it = state.templates.find(NormalisedView(requested)); it != state.templates.end()) {
    it->second.lastUse = now;
    if (!it->second.source) error = it->second.error;
    return it->second.source;
  }
  const std::string path = NormaliseTemplatePath(requested);
  if (path.empty()) {
    error = "Template '': empty path";
    return nullptr;
  }
  // The path is still being parsed further up the call stack, so it has no cache entry yet and
  // loading it again would recurse without end. With A loading B and B asking for A, `loading` is
  // [A, B] and the message reads "A -> B -> A". Nothing is cached for this inner request.
  if (std::find(state.loading.begin(), state.loading.end(), path) != state.loading.end()) {
    std::string chain;
    auto first = std::find(state.loading.begin(), state.loading.end(), path);
    for (auto it = first; it != state.loading.end(); ++it) chain += *it + " -> ";
    error = "Template '" + path + "': template cycle " + chain + path;
    return nullptr;  // the templates on the stack fail and are cached as they unwind
  }

  TemplateEntry entry;
  entry.lastUse = now;
  const std::string file = Resources::FilePath(path, "json");
  std::string text;
  if (!ReadWholeFile(file, text)) {
    entry.error = "Template '" + path + "': missing file " + file;
  } else {
    // Leaves the cycle guard however the parse ends, a thrown exception included;
    // a path left behind would fail every later load of it as a cycle.
    struct Guard {
      std::vector<std::string>& loading;
      ~Guard() { loading.pop_back(); }
    };
    state.loading.push_back(path);
    // Declared after the push, so exactly one pop matches it. Nested loads push and pop inside
    // this scope, which means the last element is this path again when the guard runs.
    Guard guard{state.loading};
    std::string problem;
    try {
      // Parse receives this very function as its loader, so templates it asks for go through the
      // same cache and cycle guard. Exceptions stop here and become an ordinary cached failure.
      entry.source = Template::Parse(path, text, LoadTemplateQuiet, problem);
    } catch (const std::exception& e) {
      problem = std::string("cannot be parsed: ") + e.what();
    }
    if (!entry.source) {
      entry.error = "Template '" + path + "': " + (problem.empty() ? "cannot be parsed" : problem) + " (in " + file + ")";
    }
  }
  error = entry.error;
  // The entry is stored only after parsing, when nested loads have already added their own.
  // `error` is copied before the move empties `entry`; on success it becomes an empty string.
  auto& slot = state.templates[path];
  slot = std::move(entry);
  return slot.source;
}

// A given parent decides the scene, even when another one is active. Null comes back if there is
// no parent and no active scene, so callers have to check.
Scene* SceneFor(Transform* parent) { return parent ? parent->gameObject()->scene() : Scene::Active(); }

// Builds inside one construction bracket: fields, then references, then the
// optional placement, and only then do the new components wake.
GameObject* BuildInstance(const Template& source, Scene& scene, Transform* parent, const Vec3* position,
                          const Quat* rotation) {
  DeferredCalls deferred;
  scene.BeginConstruction();
  GameObject* root = source.Build(scene, parent, deferred.calls());
  // References have to wait until Build has created the whole tree, and they must be set before
  // EndConstruction, because waking components may already use them. The placement sits inside the
  // bracket for the same reason.
  deferred.RunAll();
  if (position) root->transform().SetPosition(*position);
  if (rotation) root->transform().SetRotation(*rotation);
  scene.EndConstruction();
  return root;
}

GameObject* InstantiateChecked(const Template& source, Transform* parent, const Vec3* position,
                               const Quat* rotation) {
  Scene* scene = SceneFor(parent);
  if (!scene) {
    Log::Error("[Resources] Cannot instantiate '" + source.path() + "': no active scene");
    return nullptr;
  }
  return BuildInstance(source, *scene, parent, position, rotation);
}

// --- Cloning ---------------------------------------------------------------

struct CloneState {
  // Shared by the whole recursion of one clone. Every template part queues its references on the
  // one `deferred` list, which CloneInstance runs after the last part exists.
  Scene& scene;
  std::vector<std::function<void()>>& deferred;
  std::vector<std::string> withoutTemplate;  // paths of originals whose components were not copied
};

// Copies local values and the object's own active flag, not the state it inherits from its
// ancestors. The copy therefore takes on the placement and activity of whatever parent it gets.
void CopyObjectState(const GameObject& from, GameObject& to) {
  to.SetName(from.name());
  to.SetLayer(from.layer());
  to.transform().SetLocalPosition(from.transform().localPosition());
  to.transform().SetLocalRotation(from.transform().localRotation());
  to.transform().SetLocalScale(from.transform().localScale());
  to.SetActive(from.activeSelf());
}

GameObject* CloneTree(const GameObject& original, Transform* parent, CloneState& state);

// Gives a freshly built tree the runtime state of the one it copies.
void SyncFromOriginal(const GameObject& from, GameObject& to, CloneState& state) {
  CopyObjectState(from, to);
  const auto& fromComponents = from.components();
  const auto& toComponents = to.components();
  // Components are paired by position, and the type check skips a pair that no longer lines up.
  // Only the enabled flag is carried over; field values stay as the template set them.
  for (size_t i = 0; i < fromComponents.size() && i < toComponents.size(); ++i) {
    const Component& a = *fromComponents[i];
    Component& b = *toComponents[i];
    if (typeid(a) == typeid(b)) b.SetEnabled(a.enabled());
  }
  const ObjectList built = to.children();  // snapshot: extra clones are added below
  // Marks built children that already have a counterpart, so siblings with equal names are each
  // matched once instead of all syncing onto the first.
  std::vector<bool> used(built.size(), false);
  size_t index = 0;
  for (GameObject* child : from.children()) {
    if (child->destroyRequested()) continue;
    // Same place and name first, then any unused child of that name.
    long match = -1;
    // If the template built [A] and the original now holds [X, A], X finds no match and is cloned
    // as an extra. A then has index 1, past the end of `built`, and the search by name finds it at
    // 0. Children awaiting destruction do not advance the index.
    if (index < built.size() && !used[index] && built[index]->name() == child->name()) {
      match = static_cast<long>(index);
    } else {
      for (size_t j = 0; j < built.size(); ++j) {
        if (!used[j] && built[j]->name() == child->name()) {
          match = static_cast<long>(j);
          break;
        }
      }
    }
    ++index;
    if (match >= 0) {
      used[match] = true;
      // A nested template's root is rebuilt with the whole tree; sync it as well.
      SyncFromOriginal(*child, *built[match], state);
    } else {
      CloneTree(*child, &to.transform(), state);
    }
  }
}

GameObject* CloneTree(const GameObject& original, Transform* parent, CloneState& state) {
  // An object carrying TemplateInfo is built again with its components and descendants, so the
  // recursion continues in SyncFromOriginal, which returns here only for children the template did
  // not produce.
  if (const auto* info = original.GetComponent<TemplateInfo>()) {
    GameObject* copy = info->source()->Build(state.scene, parent, state.deferred);
    SyncFromOriginal(original, *copy, state);
    return copy;
  }
  GameObject* copy = GameObject::Create(state.scene, original.name(), parent);
  CopyObjectState(original, *copy);
  bool hasComponents = false;
  // Components already due for destruction do not count, so an object left with only those causes
  // no warning.
  for (const auto& c : original.components()) hasComponents = hasComponents || !c->destroyRequested();
  if (hasComponents) state.withoutTemplate.push_back(original.Path());
  for (GameObject* child : original.children()) {
    if (!child->destroyRequested()) CloneTree(*child, &copy->transform(), state);
  }
  return copy;
}

GameObject* CloneInstance(const GameObject* original, Transform* parent, const Vec3* position, const Quat* rotation) {
  if (!original || !Object::Exists(original->id())) {
    Log::Error("[Resources] Cannot clone: the original object does not exist");
    return nullptr;
  }
  // Without a parent the copy joins the original's scene, which need not be the active one.
  Scene* scene = parent ? parent->gameObject()->scene() : original->scene();
  DeferredCalls deferred;
  CloneState state{*scene, deferred.calls(), {}};
  scene->BeginConstruction();
  GameObject* copy = CloneTree(*original, parent, state);
  deferred.RunAll();
  // CopyObjectState gave the copy the original's local values, which mean something else without
  // the original's ancestors. An original at local (1,0,0) under an unrotated, unscaled parent at
  // (10,0,0) has to end up at (11,0,0), so the world values replace them.
  if (!parent) {
    // A root copy stands where the original stands in the world.
    copy->transform().SetPosition(original->transform().position());
    copy->transform().SetRotation(original->transform().rotation());
    copy->transform().SetLocalScale(original->transform().lossyScale());
  }
  // Applied last, so an explicit placement wins over both the copied local values and the root
  // placement above. The scale is left alone.
  if (position) copy->transform().SetPosition(*position);
  if (rotation) copy->transform().SetRotation(*rotation);
  scene->EndConstruction();
  if (!state.withoutTemplate.empty()) {
    std::string names;
    for (const std::string& p : state.withoutTemplate) names += (names.empty() ? "'" : ", '") + p + "'";
    Log::Warning("[Resources] Cloning '" + original->Path() + "': " + names +
                 " not built from a template; copied hierarchy and transforms only, not components");
  }
  return copy;
}

}  // namespace

// Trailing slashes go because FilePath adds its own, while a lone "/" is kept. The caches are
// keyed by path without the root, so entries loaded before a change of root are still served until
// they are released or cleared.
void Resources::SetRoot(std::string assetsFolder) {
  while (assetsFolder.size() > 1 && assetsFolder.back() == '/') assetsFolder.pop_back();
  TheState().root = std::move(assetsFolder);
}

const std::string& Resources::Root() { return TheState().root; }

// With the root "assets", "/Floors/tree_01" and "json" give "assets/Floors/tree_01.json". The
// extension is passed without its dot. An empty root adds no slash, which leaves the path relative
// to the working directory.
std::string Resources::FilePath(std::string_view path, std::string_view extension) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string file = TheState().root;
  if (!file.empty()) file += '/';
  file += path;
  if (!extension.empty()) {
    file += '.';
    file += extension;
  }
  return file;
}

std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& path) {
  std::string error;
  std::shared_ptr<const Template> source = LoadTemplateQuiet(path, error);
  if (!source) {
    // Once per path: a pool warming 300 copies of a broken template logs one line.
    auto it = TheState().templates.find(NormalisedView(path));
    // Failures without a cache entry, such as an empty path, have nowhere to keep the flag and are
    // logged on each request.
    const bool cached = it != TheState().templates.end();
    if (!cached || !it->second.logged) {
      Log::Error("[Resources] " + error);
      if (cached) it->second.logged = true;
    }
  }
  return source;
}

bool Resources::Prewarm(const std::string& path) {
  if (!LoadTemplate(path)) return false;
  auto it = TheState().templates.find(NormalisedView(path));
  if (it == TheState().templates.end()) return false;
  // The mark lives in the cache entry, so Clear removes it along with the template. Prewarming a
  // template that is already cached just sets it.
  it->second.kept = true;
  return true;
}

size_t Resources::PrewarmFolder(const std::string& folder) {
  std::string relative = NormaliseTemplatePath(folder);
  while (!relative.empty() && relative.back() == '/') relative.pop_back();
  const std::filesystem::path directory = FilePath(relative, "");
  std::vector<std::string> paths;
  std::error_code ec;
  // The error_code overloads report a missing or unreadable folder through `ec` instead of
  // throwing. Paths are only collected here; an error partway through abandons the whole folder
  // before anything is loaded.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    std::error_code kind;
    if (file.extension() != ".json" || !it->is_regular_file(kind)) continue;
    // Rebuilds the path in the form the cache uses as its key: "Effects" and "boom.json" give
    // "Effects/boom". For the assets root itself the prefix is left out.
    paths.push_back(relative.empty() ? file.stem().string() : relative + "/" + file.stem().string());
  }
  if (ec) {
    Log::Warning("[Resources] Cannot prewarm '" + folder + "': " + ec.message());
    return 0;
  }
  // In name order, so the log reads the same on every file system.
  std::sort(paths.begin(), paths.end());
  size_t kept = 0;
  for (const std::string& path : paths) kept += Prewarm(path) ? 1 : 0;
  return kept;
}

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
  // The local shared_ptr holds the template for the whole build, so it survives even if a waking
  // component empties the cache.
  auto source = LoadTemplate(path);
  return source ? InstantiateChecked(*source, parent, nullptr, nullptr) : nullptr;
}

GameObject* Resources::Instantiate(const std::string& path, const Vec3& position, const Quat& rotation,
                                   Transform* parent) {
  auto source = LoadTemplate(path);
  return source ? InstantiateChecked(*source, parent, &position, &rotation) : nullptr;
}

// Bypasses the cache and does not refresh the idle time. The caller has to keep `source` alive
// during the call.
GameObject* Resources::Instantiate(const Template& source, Transform* parent) {
  return InstantiateChecked(source, parent, nullptr, nullptr);
}

GameObject* Resources::Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                                   Transform* parent) {
  return InstantiateChecked(source, parent, &position, &rotation);
}

GameObject* Resources::Instantiate(Scene& scene, const std::string& path) {
  // Goes straight to BuildInstance, since the scene is given and no active one is needed.
  auto source = LoadTemplate(path);
  return source ? BuildInstance(*source, scene, nullptr, nullptr, nullptr) : nullptr;
}

GameObject* Resources::Instantiate(const GameObject* original, Transform* parent) {
  return CloneInstance(original, parent, nullptr, nullptr);
}

GameObject* Resources::Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                                   Transform* parent) {
  return CloneInstance(original, parent, &position, &rotation);
}

bool Resources::BuildScene(Scene& scene, const std::string& name) {
  auto source = LoadTemplate("scenes/" + name);
  if (!source) return false;
  if (source->RootHasComponents()) {
    Log::Warning("[Resources] Scene '" + name + "': components on the scene's top level are ignored");
  }
  DeferredCalls deferred;
  // The whole scene is one construction bracket, so references between its root objects resolve
  // before any of its components wake.
  scene.BeginConstruction();
  source->BuildChildrenAsRoots(scene, deferred.calls());
  deferred.RunAll();
  scene.EndConstruction();
  return true;
}

void Resources::InstallSceneLoader() {
  Scene::SetSceneLoader([](Scene& scene, const std::string& name) { return BuildScene(scene, name); });
}

void Resources::RegisterErased(std::type_index type, std::string kind, ErasedLoader loader) {
  // Nothing is replaced: a second loader with the same type and kind is tried after the first.
  // Paths that already failed stay cached as null until ReleaseUnreferenced or Clear forgets them.
  TheState().loaders.push_back({type, std::move(kind), std::move(loader)});
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, const std::string& path) {
  State& state = TheState();
  // The type is part of the key, so one path loaded as two types gives two entries, and Load<T>
  // can cast the void pointer back to the type it was stored with. The path is used exactly as
  // written, without the normalising that templates get.
  const auto key = std::make_pair(type, path);
  if (auto it = state.assets.find(key); it != state.assets.end()) return it->second.asset;

  std::string extension;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts only after the last slash: "tex/a.png" gives "png", while "fonts.v2/title" has no
  // extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = path.substr(dot + 1);

  // The loader named by the extension first, then the rest in registration order.
  std::vector<const LoaderEntry*> order;
  // Two passes put each loader of the type in the list once. With "jpg" and "png" registered in
  // that order, "a.png" tries png, then jpg. The pointers refer to elements of state.loaders, so a
  // loader must not register or remove loaders while it runs.
  for (const LoaderEntry& l : state.loaders) {
    if (l.type == type && !extension.empty() && l.kind == extension) order.push_back(&l);
  }
  for (const LoaderEntry& l : state.loaders) {
    if (l.type == type && (extension.empty() || l.kind != extension)) order.push_back(&l);
  }

  std::shared_ptr<void> asset;
  std::string tried;
  std::string failure;
  for (const LoaderEntry* l : order) {
    tried += (tried.empty() ? "" : ", ") + l->kind;
    // A loader that throws counts as a miss and the next one gets its turn. `failure` keeps the
    // latest exception text, which is logged only if no loader succeeds.
    try {
      asset = l->load(path);
    } catch (const std::exception& e) {
      failure = std::string("; ") + l->kind + " loader failed: " + e.what();
    }
    if (asset) break;
  }
  if (!asset) {
    if (order.empty()) {
      Log::Error("[Resources] Cannot load " + TypeLabel(type) + " '" + path + "': no loader registered for " +
                 TypeLabel(type));
    } else {
      Log::Error("[Resources] Cannot load " + TypeLabel(type) + " '" + path + "': not found (tried " + tried + ")" +
                 failure);
    }
  }
  // A null result is stored as well, so the next request returns it from the lookup at the top
  // without running the loaders or logging again.
  state.assets[key] = AssetEntry{asset};
  return asset;
}

bool Resources::IsCachedErased(std::type_index type, const std::string& path) {
  auto it = TheState().assets.find(std::make_pair(type, path));
  // A remembered failure has an entry but no asset, so it does not count as cached.
  return it != TheState().assets.end() && it->second.asset != nullptr;
}

size_t Resources::ReleaseUnreferenced(double minIdleSeconds) {
  State& state = TheState();
  size_t freed = 0;
  for (auto it = state.assets.begin(); it != state.assets.end();) {
    // A use count of 1 means the cache is the sole holder. The idle time does not apply to assets,
    // and forgotten failures are erased without being counted.
    if (!it->second.asset || it->second.asset.use_count() == 1) {
      freed += it->second.asset ? 1 : 0;
      it = state.assets.erase(it);
    } else {
      ++it;
    }
  }
  const double now = Time::unscaledTime();
  // Freeing a template releases its nested ones, which may then go too.
  for (bool again = true; again;) {
    again = false;
    // If A nests B, B is held by the cache and by A, so a pass that meets B first keeps it.
    // Freeing A sets `again`, and the next pass can free B, provided B has been idle long enough
    // too. The loop ends after a pass that frees nothing.
    for (auto it = state.templates.begin(); it != state.templates.end();) {
      const TemplateEntry& entry = it->second;
      // Forgetting a failure also drops its `logged` flag, so the next request reads the file
      // again and may log again.
      if (!entry.source) {
        it = state.templates.erase(it);
      } else if (!entry.kept && entry.source.use_count() == 1 && now - entry.lastUse >= minIdleSeconds) {
        it = state.templates.erase(it);
        ++freed;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return freed;
}

// Prewarmed templates go too. Anyone still holding a shared_ptr keeps a valid object, but the next
// load by path makes a new one.
void Resources::Clear() {
  State& state = TheState();
  state.templates.clear();
  state.assets.clear();
}

// Assets already in the cache remain available; paths not yet cached then fail with "no loader
// registered".
void Resources::RemoveLoaders() { TheState().loaders.clear(); }

// Counts usable templates only, since the map also holds failed loads.
size_t Resources::cachedTemplateCount() {
  size_t n = 0;
  for (const auto& [path, entry] : TheState().templates) n += entry.source ? 1 : 0;
  return n;
}

size_t Resources::cachedAssetCount() {
  size_t n = 0;
  for (const auto& [key, entry] : TheState().assets) n += entry.asset ? 1 : 0;
  return n;
}

}  // namespace engine
