// Utils: the small computations the game repeats everywhere: grid rounding,
// random directions and signs, vectors with one component replaced, resource
// instancing, tween sequences, collision layers and the on-screen test.
// No state of its own: each operation depends only on its arguments, the
// global random source or the objects it is given.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_handle.h"
#include "game/map/grid_utils.h"
#include "game/map/int_vec2.h"

namespace dapple {

class Utils {
 public:
  // Upper end of the full-circle angle, radians.
  static constexpr float kFullTurn = 6.2831855f;

  // The cell of a world position: x and z rounded, halves to the even neighbour.
  static IntVec2 RoundToInt(const engine::Vec3& v) { return dapple::RoundToInt(v); }

  // 1 when a random value is at least 0.5, else -1.
  static float RandomSign();
  static int RandomSignInt();

  // A horizontal unit vector (cos a, 0, sin a), a uniform in [0, 2 pi] radians.
  static engine::Vec3 RandomPlanarDir();
  // The same with a uniform in [minAngle, maxAngle] degrees; 0 is +x, 90 is +z.
  static engine::Vec3 RandomPlanarDir(float minAngle, float maxAngle);
  // forward turned around the vertical axis by a uniform angle in [min, max] degrees, normalised.
  static engine::Vec3 RandomPlanarDir(const engine::Vec3& forward, float min, float max);
  // One of +x, -x, +z, -z: a first draw below 0.5 picks x, a second at least 0.5 picks +.
  static engine::Vec3 RandomFacing();

  static engine::Vec2 withX(engine::Vec2 v, float val) { return v.x = val, v; }
  static engine::Vec2 withY(engine::Vec2 v, float val) { return v.y = val, v; }
  static engine::Vec3 withX(engine::Vec3 v, float val) { return v.x = val, v; }
  static engine::Vec3 withY(engine::Vec3 v, float val) { return v.y = val, v; }
  static engine::Vec3 withZ(engine::Vec3 v, float val) { return v.z = val, v; }

  // Remainder of v / m plus m when negative: for m > 0 always in [0, m).
  static int PositiveMod(int v, int m) { return dapple::PositiveMod(v, m); }

  // Sets the world height, keeping x and z.
  static void SetY(engine::Transform& v, float val);
  // The object and all its descendants, depth first, onto the layer `name`.
  // An unknown name logs one warning and changes nothing.
  static void SetLayersRecursively(engine::Transform& trans, std::string_view name);

  // The T on self, added first when missing.
  template <class T>
  static T* EnsureComp(engine::GameObject* self) {
    if (!self) return nullptr;
    if (T* existing = self->GetComponent<T>()) return existing;
    return self->AddComponent<T>();
  }

  // An instance of the template at path, as a T (the object itself for
  // GameObject, else its T component). Null when the template cannot be
  // loaded or the instance carries no T; such an instance is destroyed.
  template <class T>
  static T* MakeResObj(const std::string& path) {
    return AsRes<T>(engine::Resources::Instantiate(path), path);
  }
  template <class T>
  static T* MakeResObj(const std::string& path, const engine::Vec3& position, const engine::Quat& rotation) {
    return AsRes<T>(engine::Resources::Instantiate(path, position, rotation), path);
  }

  // Appends each tween to seq in order; returns seq.
  static engine::SequenceHandle Make(engine::SequenceHandle seq, std::span<const engine::TweenHandle> tweens);
  static engine::SequenceHandle Make(engine::SequenceHandle seq, std::initializer_list<engine::TweenHandle> tweens) {
    return Make(seq, std::span<const engine::TweenHandle>(tweens.begin(), tweens.size()));
  }

  // Whether the main camera's viewport point of position lies strictly inside
  // (0, 1) on both axes; depth is not tested. False when there is no camera.
  static bool IsInsideScreen(const engine::Vec3& position);

 private:
  template <class T>
  static T* AsRes(engine::GameObject* instance, const std::string& path) {
    if (!instance) return nullptr;  // the loader has said why
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return instance;
    } else {
      if (T* found = instance->GetComponent<T>()) return found;
      engine::Log::Warning("Utils.MakeResObj: '" + path + "' carries no " +
                           engine::Component::ShortTypeName(typeid(T)) + "; the instance is dropped");
      engine::Destroy(instance);
      return nullptr;
    }
  }
};

}  // namespace dapple
