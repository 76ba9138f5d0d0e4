// ComponentRegistry: the registry itself and the JSON conversions behind
// Builder::Field. Each conversion refuses a value of the wrong shape (and says
// why in ctx.error) instead of guessing.
#include "engine/resources/component_registry.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

using nlohmann::json;

// Turns a type into the short name used in log lines: "engine::GameObject" becomes "GameObject",
// since everything up to the last "::" is cut. __cxa_demangle returns a malloc'd buffer, so the
// unique_ptr releases it with std::free, not delete. If demangling fails, the raw type name takes
// its place.
std::string Demangle(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  const size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

// Writes the reason into ctx.error and returns false, so a caller can refuse and explain in one
// return statement. The offending value is quoted as JSON; past 60 characters it is cut to 57 plus
// "...", which keeps a large array from flooding the message.
bool Refuse(FieldContext& ctx, const char* expected, const json& value) {
  std::string shown = value.dump();
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  ctx.error = std::string("expected ") + expected + ", got " + shown;
  return false;
}

// Integers pass too, so 1 reads as 1.0f; strings and booleans do not. `out` is untouched on
// refusal.
bool ReadFloat(const json& value, float& out) {
  if (!value.is_number()) return false;
  out = value.get<float>();
  return true;
}

// Fills `out[0..count)` from an array of exactly `count` numbers.
bool ReadFloats(const json& value, size_t count, float* out) {
  // The length is checked before anything is written, so callers can try one count after another
  // on the same buffer. A bad element further in leaves the earlier ones filled, which is why
  // callers pass a scratch array and not the field itself.
  if (!value.is_array() || value.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!ReadFloat(value[i], out[i])) return false;
  }
  return true;
}

// Accepts whole numbers that fit an int, however the JSON stores them: 2147483647 passes,
// 2147483648 is refused. `out` is written only on success.
bool ReadInt(const json& value, int& out) {
  if (value.is_number_integer()) {
    // Unsigned values above INT_MAX and negatives below INT_MIN do not fit.
    if (value.is_number_unsigned()) {
      // Unsigned values are compared as unsigned: read as int64_t, 18446744073709551615 would
      // become -1 and slip through the range check.
      const auto v = value.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(v);
      return true;
    }
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (value.is_number_float()) {
    // 3.0 is an integer written by a tool that only knows doubles; 2.5 is not.
    const double d = value.get<double>();
    // NaN fails the first test because it never equals itself; infinity passes that one and is
    // stopped by the range. The range has to be checked before the cast, which is undefined for a
    // double outside int.
    if (std::trunc(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
      return false;
    }
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

// Value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1, which stays at its default when only
// six digits are given. `out` is set after every digit has been checked.
bool ParseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  // `i` walks digit pairs after the '#' while `k` counts channels. The allowed sizes 7 and 9 leave
  // an even number of digits, so text[i + 1] is always inside the string.
  for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

// Picks one branch at compile time from the field's type. Each branch validates first and writes
// `target` last, so a refused value leaves the field as it was and the reason in ctx.error.
// References differ: success there may only mean that the path is queued.
template <class V>
bool Convert(V& target, const json& value, FieldContext& ctx) {
  if constexpr (std::is_same_v<V, bool>) {
    if (!value.is_boolean()) return Refuse(ctx, "bool", value);
    target = value.get<bool>();
  } else if constexpr (std::is_same_v<V, int>) {
    int v = 0;
    if (!ReadInt(value, v)) return Refuse(ctx, "int", value);
    target = v;
  } else if constexpr (std::is_same_v<V, float>) {
    float v = 0;
    if (!ReadFloat(value, v)) return Refuse(ctx, "float", value);
    target = v;
  } else if constexpr (std::is_same_v<V, double>) {
    if (!value.is_number()) return Refuse(ctx, "double", value);
    target = value.get<double>();
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (!value.is_string()) return Refuse(ctx, "string", value);
    // Copied straight from the document's own string: no temporary on the heap.
    target = value.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<V, InternedName>) {
    if (!value.is_string()) return Refuse(ctx, "string", value);
    target = value.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> || std::is_same_v<V, Vec4>) {
    constexpr size_t n = V::length();
    float v[n];
    if (!ReadFloats(value, n, v)) {
      return Refuse(ctx, n == 2 ? "[x,y] numbers" : n == 3 ? "[x,y,z] numbers" : "[x,y,z,w] numbers", value);
    }
    for (size_t i = 0; i < n; ++i) target[static_cast<int>(i)] = v[i];
  } else if constexpr (std::is_same_v<V, Quat>) {
    float v[4];
    // The array's length decides the meaning: three numbers are Euler angles, four are a
    // quaternion.
    if (ReadFloats(value, 3, v)) {
      target = math::Euler(v[0], v[1], v[2]);
    } else if (ReadFloats(value, 4, v)) {
      const Quat q(v[3], v[0], v[1], v[2]);  // glm's constructor takes w first
      // Normalizing divides by the length, so [0,0,0,0] has to be refused; [0,0,0,2] is fine and
      // becomes the identity rotation.
      if (glm::length(q) < 1e-6f) return Refuse(ctx, "a non-zero quaternion", value);
      target = glm::normalize(q);
    } else {
      return Refuse(ctx, "[x,y,z] Euler degrees or [x,y,z,w] quaternion", value);
    }
  } else if constexpr (std::is_same_v<V, Color>) {
    // The last 1 is the alpha of a three-number color; ReadFloats with count 3 leaves it alone.
    float v[4] = {1, 1, 1, 1};
    if (value.is_string()) {
      if (!ParseHexColor(value.get<std::string>(), target)) return Refuse(ctx, "\"#RRGGBB\" or \"#RRGGBBAA\"", value);
    } else if (ReadFloats(value, 3, v) || ReadFloats(value, 4, v)) {
      target = Color(v[0], v[1], v[2], v[3]);
    } else {
      return Refuse(ctx, "[r,g,b], [r,g,b,a] or \"#RRGGBB\"", value);
    }
  } else if constexpr (std::is_same_v<V, std::vector<int>> || std::is_same_v<V, std::vector<float>> ||
                       std::is_same_v<V, std::vector<std::string>> || std::is_same_v<V, std::vector<Vec3>>) {
    using Element = typename V::value_type;
    if (!value.is_array()) return Refuse(ctx, "an array", value);
    // Convert into a scratch vector so a bad element leaves the field untouched.
    V out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      Element element{};
      if (!Convert(element, value[i], ctx)) {
        // Puts the position in front of the element's own reason, as in: element 2: expected int,
        // got "x".
        ctx.error = "element " + std::to_string(i) + ": " + ctx.error;
        return false;
      }
      out.push_back(std::move(element));
    }
    target = std::move(out);
  } else if constexpr (std::is_same_v<V, Ref<GameObject>>) {
    Ref<GameObject>* slot = &target;
    // The lambda keeps the field's address and may run after this call returns, so the field must
    // stay alive and in place until the deferred pass. A path that finds nothing still sets the
    // field, to null, and returns false so that a warning is logged.
    return ComponentRegistry::DeferReference(value, ctx, typeid(GameObject), [slot](GameObject* found) {
      *slot = Ref<GameObject>(found);
      return found != nullptr;
    });
  } else {
    // The condition depends on V, so it fires only when Convert is instantiated for a type without
    // a branch: an unsupported field type stops the build instead of failing at load.
    static_assert(sizeof(V) == 0, "no conversion for this field type");
  }
  return true;
}

}  // namespace

// Built on the first call, which C++ makes safe even when several threads arrive at once.
ComponentRegistry& ComponentRegistry::Main() {
  static ComponentRegistry registry;
  return registry;
}

// Null for an unknown name. The result points into types_, so the caller must not delete it.
const ComponentRegistry::TypeInfo* ComponentRegistry::Find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

template <class V>
bool ComponentRegistry::AssignField(V& target, const nlohmann::json& value, FieldContext& ctx) {
  // Drops the message of an earlier field, so after success ctx.error is empty.
  ctx.error.clear();
  return Convert(target, value, ctx);
}

// The template's body lives in this .cpp, so other files can link only against the types
// instantiated here. A new field type needs both a branch in Convert and a line in this list.
template bool ComponentRegistry::AssignField<bool>(bool&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<int>(int&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<float>(float&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<double>(double&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<std::string>(std::string&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<InternedName>(InternedName&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<Vec2>(Vec2&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<Vec3>(Vec3&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<Vec4>(Vec4&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<Quat>(Quat&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<Color>(Color&, const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<std::vector<int>>(std::vector<int>&, const nlohmann::json&,
                                                               FieldContext&);
template bool ComponentRegistry::AssignField<std::vector<float>>(std::vector<float>&, const nlohmann::json&,
                                                                 FieldContext&);
template bool ComponentRegistry::AssignField<std::vector<std::string>>(std::vector<std::string>&,
                                                                       const nlohmann::json&, FieldContext&);
template bool ComponentRegistry::AssignField<std::vector<Vec3>>(std::vector<Vec3>&, const nlohmann::json&,
                                                                FieldContext&);
template bool ComponentRegistry::AssignField<Ref<GameObject>>(Ref<GameObject>&, const nlohmann::json&,
                                                              FieldContext&);

// A leading '/' searches the scene, whatever the root: "/A/B" looks up "A/B". Other paths start at
// `root`, with "" and "." meaning the root itself. Without a root they are looked up in the scene,
// where "" and "." name nothing and give null.
GameObject* ComponentRegistry::ResolvePath(GameObject* root, Scene* scene, const std::string& path) {
  if (!path.empty() && path.front() == '/') {
    return scene ? scene->FindIncludingInactive(std::string_view(path).substr(1)) : nullptr;
  }
  if (!root) return scene && !path.empty() && path != "." ? scene->FindIncludingInactive(path) : nullptr;
  if (path.empty() || path == ".") return root;
  return root->Find(path);
}

namespace {
// A reference waiting for its tree. Records are kept and reused with the room
// their strings took, and the queued call holds only the record's place,
// small enough to sit inside its std::function: a template copied in play
// queues its references without the heap.
struct PendingReference {
  std::string path;
  std::string where;
  ObjectId rootId{};
  // Tells "there was no root" from "the root has been destroyed since"; Resolve treats the two
  // differently.
  bool hasRoot = false;
  Scene* scene = nullptr;
  // Optional flag owned by the caller and shared between references: once one has warned, the
  // others stay quiet. It must outlive the deferred pass.
  bool* reported = nullptr;
  const std::type_info* wanted = nullptr;
  std::function<bool(GameObject*)> apply;
};

struct PendingReferences {
  static constexpr size_t kRoom = 64;  // records, and characters of a path or a field's name
  std::vector<PendingReference> records;
  std::vector<uint32_t> free;
  PendingReferences() {
    records.reserve(kRoom);
    free.reserve(kRoom);
  }
  // Hands out the most recently freed record, or a new one at the end. A reused record still holds
  // its old values, so the caller must set every field. The reference lasts only until the next
  // Add, which may move the vector; the slot number stays valid.
  PendingReference& Add(uint32_t& slot) {
    if (!free.empty()) {
      slot = free.back();
      free.pop_back();
      return records[slot];
    }
    slot = static_cast<uint32_t>(records.size());
    PendingReference& r = records.emplace_back();
    r.path.reserve(kRoom);
    r.where.reserve(kRoom);
    return r;
  }
  void Release(uint32_t slot) {
    // Frees whatever the callback captured now, not at the next reuse; the strings keep their
    // capacity.
    records[slot].apply = nullptr;
    free.push_back(slot);
  }
};

// A slot number means something only on the thread that queued it, so the deferred calls must run
// on that same thread.
PendingReferences& Pending() {
  // Templates may be built off the main thread: one list per thread.
  thread_local PendingReferences pending;
  return pending;
}

void Resolve(const PendingReference& r) {
  GameObject* rootNow = r.hasRoot ? static_cast<GameObject*>(Object::Resolve(r.rootId)) : nullptr;
  // The root was destroyed while the reference waited: nothing is applied and nothing is logged.
  if (r.hasRoot && !rootNow) return;
  GameObject* found = ComponentRegistry::ResolvePath(rootNow, r.scene, r.path);
  const bool took = r.apply(found);
  // `apply` returns false both for a missing object and for one that lacks the wanted type;
  // `found` tells the two messages apart below.
  if (took || (r.reported && *r.reported)) return;
  if (r.reported) *r.reported = true;
  if (!found) {
    Log::Warning("[Resources] " + r.where + ": no object at path '" + r.path + "'");
  } else {
    Log::Warning("[Resources] " + r.where + ": object '" + r.path + "' has no " + Demangle(*r.wanted));
  }
}

void ResolvePending(uint32_t slot) {
  // Resolving adds no record (apply only sets a field), so the record stays put.
  Resolve(Pending().records[slot]);
  // Releasing comes last, since Resolve reads the record until it returns.
  Pending().Release(slot);
}
}  // namespace

bool ComponentRegistry::DeferReference(const nlohmann::json& value, FieldContext& ctx, const std::type_info& wanted,
                                       std::function<bool(GameObject*)> apply) {
  ctx.error.clear();
  if (value.is_null()) {
    // An explicit null clears the reference at once; the result is ignored because an empty
    // reference is no error here.
    apply(nullptr);
    return true;
  }
  if (!value.is_string()) return Refuse(ctx, "a path string", value);
  GameObject* root = ctx.root;
  uint32_t slot = 0;
  PendingReference& r = Pending().Add(slot);
  r.path.assign(value.get_ref<const std::string&>());
  if (ctx.where) {
    r.where.assign(*ctx.where);
  } else {
    r.where.assign("reference");
  }
  // Ids, not pointers: a component's Awake cannot run before the deferred pass,
  // but a custom setter might destroy something; ids never dangle.
  r.rootId = root ? root->id() : ObjectId{};
  r.hasRoot = root != nullptr;
  // The owner's scene wins, then the root's, and the active scene serves only when neither object
  // is given.
  r.scene = ctx.owner ? ctx.owner->scene() : (root ? root->scene() : Scene::Active());
  r.reported = ctx.reported;
  r.wanted = &wanted;
  r.apply = std::move(apply);
  if (!ctx.deferred) {
    ResolvePending(slot);  // no tree being built: the path can be read now
    return true;
  }
  // Each queued call must run exactly once: it is what returns the record, and a second run would
  // put the same slot on the free list twice.
  ctx.deferred->push_back([slot] { ResolvePending(slot); });
  return true;
}

}  // namespace engine
