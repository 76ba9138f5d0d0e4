// ComponentRegistry: maps component type names used in templates to factories
// and to the fields a template may set. Modules register their components
// explicitly at start-up (no static-initialisation tricks, which static
// libraries would silently drop).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/interned_name.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/object_blocks.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine {

// What a field setter may need besides the JSON value: object references in a
// template are paths relative to the template's root ("anchor/default").
struct FieldContext {
  GameObject* root = nullptr;   // the instance's root object
  GameObject* owner = nullptr;  // the object that carries the component
  // Called after the whole tree exists, so references to later siblings resolve.
  std::vector<std::function<void()>>* deferred = nullptr;
  // Filled by the loader: names the field in log lines ("Floors/key: Door.target").
  const std::string* where = nullptr;
  // Set once a problem with this field was logged, so a pool of instances logs it once.
  bool* reported = nullptr;
  // Why the last value was refused ("expected [x,y,z] numbers"); setters fill it.
  std::string error;
};

// Ref<C> for a component type C: such fields are resolved by the header-side
// AssignComponentRef, since the .cpp cannot instantiate every C.
template <class V>
struct IsComponentRef : std::false_type {};
template <class C>
struct IsComponentRef<Ref<C>> : std::bool_constant<std::is_base_of_v<Component, C>> {};

// The value types AssignField is instantiated for in component_registry.cpp.
template <class V>
inline constexpr bool kIsTemplateFieldType =
    std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> || std::is_same_v<V, double> ||
    std::is_same_v<V, std::string> || std::is_same_v<V, InternedName> || std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> ||
    std::is_same_v<V, Vec4> || std::is_same_v<V, Quat> || std::is_same_v<V, Color> ||
    std::is_same_v<V, std::vector<int>> || std::is_same_v<V, std::vector<float>> ||
    std::is_same_v<V, std::vector<std::string>> || std::is_same_v<V, std::vector<Vec3>> ||
    std::is_same_v<V, Ref<GameObject>>;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Returns false (and the loader logs the field name and template path) on a bad value.
  using FieldSetter = std::function<bool(Component&, const nlohmann::json&, FieldContext&)>;

  struct TypeInfo {
    std::string name;
    Factory factory;
    std::map<std::string, FieldSetter> fields;
    size_t blockBytes = 0;  // what one instance takes from the scene's block lists (0: the heap)
  };

  template <class T>
  class Builder {
   public:
    Builder(TypeInfo& info) : info_(info) {}
    // A data member of a supported type: bool, int, float, double, std::string,
    // Vec2, Vec3, Vec4, Quat (Euler degrees as [x,y,z] or [x,y,z,w]), Color,
    // std::vector of int/float/std::string, Ref<GameObject> and Ref<C> for a component C
    // (a path relative to the template root). Enums take their integer value.
    template <class V>
    Builder& Field(const std::string& name, V T::*member) {
      static_assert(kIsTemplateFieldType<V> || IsComponentRef<V>::value || std::is_enum_v<V>,
                    "this field type cannot be set from a template; use Setter()");
      info_.fields[name] = [member](Component& c, const nlohmann::json& value, FieldContext& ctx) {
        V& target = static_cast<T&>(c).*member;
        if constexpr (IsComponentRef<V>::value) {
          return AssignComponentRef(target, value, ctx);
        } else if constexpr (std::is_enum_v<V>) {
          int raw = static_cast<int>(target);
          if (!AssignField(raw, value, ctx)) return false;
          target = static_cast<V>(raw);
          return true;
        } else {
          return AssignField(target, value, ctx);
        }
      };
      return *this;
    }
    // Anything else: a custom setter.
    Builder& Setter(const std::string& name, std::function<bool(T&, const nlohmann::json&, FieldContext&)> fn) {
      info_.fields[name] = [fn](Component& c, const nlohmann::json& value, FieldContext& ctx) {
        return fn(static_cast<T&>(c), value, ctx);
      };
      return *this;
    }

   private:
    TypeInfo& info_;
  };

  static ComponentRegistry& Main();
  static constexpr size_t kBlocksPerType = 4;

  template <class T>
  Builder<T> Register(const std::string& name) {
    TypeInfo& info = types_[name];
    info.name = name;
    info.factory = [] { return std::unique_ptr<Component>(new T()); };
    info.fields.clear();
    info.blockBytes = alignof(T) <= alignof(std::max_align_t) ? sizeof(T) : 0;
    // A few blocks of its size wait from the start: the first ones built in
    // play (a friend, a booster) find them instead of the heap.
    if (alignof(T) <= alignof(std::max_align_t)) object_blocks::Reserve(sizeof(T), kBlocksPerType);
    return Builder<T>(info);
  }
  const TypeInfo* Find(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }

  // Conversions behind Field(); defined for the types listed above.
  template <class V>
  static bool AssignField(V& target, const nlohmann::json& value, FieldContext& ctx);

  // A reference to a component: the path names its object, the object's first
  // component of type C is taken once the whole tree exists.
  template <class C>
  static bool AssignComponentRef(Ref<C>& target, const nlohmann::json& value, FieldContext& ctx) {
    Ref<C>* slot = &target;
    return DeferReference(value, ctx, typeid(C), [slot](GameObject* found) {
      C* component = found ? found->GetComponent<C>() : nullptr;
      *slot = Ref<C>(component);
      return component != nullptr;
    });
  }

  // The non-template half of object references: checks that `value` is a path
  // string (or null, which clears the field), then queues the lookup on
  // ctx.deferred. `apply` receives the object found, or null when there is
  // none, and answers whether it took what it wanted; misses log one warning.
  static bool DeferReference(const nlohmann::json& value, FieldContext& ctx, const std::type_info& wanted,
                             std::function<bool(GameObject*)> apply);
  // Object at `path` relative to `root`: "" or "." is the root itself, "a/b" a
  // descendant, "/Root/a" a path from a root of the scene. With no root the
  // path is read from the scene's roots.
  static GameObject* ResolvePath(GameObject* root, Scene* scene, const std::string& path);

 private:
  std::map<std::string, TypeInfo> types_;
};

}  // namespace engine
