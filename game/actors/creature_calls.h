// The calls the map and the lotus leaf make on the creatures they place:
// Frog, Bee, Snake and BunnyKing. The creature templates work with a plain
// Actor until each creature's component is written; every call here is made
// only when the creature's header exists, its class has the operation, and
// the placed object carries the component. Otherwise it does nothing.
//
// A new creature header is picked up by a fresh configure; an incremental
// build does not know that a file it never found has appeared.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/game_object.h"

#if __has_include("game/actors/frog.h")
#include "game/actors/frog.h"
#define DAPPLE_HAS_FROG 1
#endif
#if __has_include("game/actors/bee.h")
#include "game/actors/bee.h"
#define DAPPLE_HAS_BEE 1
#endif
#if __has_include("game/actors/snake.h")
#include "game/actors/snake.h"
#define DAPPLE_HAS_SNAKE 1
#endif
#if __has_include("game/actors/bunny_king.h")
#include "game/actors/bunny_king.h"
#define DAPPLE_HAS_BUNNY_KING 1
#endif

namespace dapple {

class Map;

namespace creature_calls {

namespace detail {
template <class T>
void Init(engine::GameObject* o, Map* map) {
  if constexpr (requires(T& t) { t.Init(map); }) {
    if (T* creature = o ? o->GetComponent<T>() : nullptr) creature->Init(map);
  }
}
}  // namespace detail

inline void InitFrog([[maybe_unused]] engine::GameObject* o, [[maybe_unused]] Map* map) {
#ifdef DAPPLE_HAS_FROG
  detail::Init<Frog>(o, map);
#endif
}

// A frog let out by a lotus leaf.
inline void StartFrogWithSpawn([[maybe_unused]] engine::GameObject* o) {
#ifdef DAPPLE_HAS_FROG
  if constexpr (requires(Frog& f) { f.StartWithSpawn(); }) {
    if (Frog* frog = o ? o->GetComponent<Frog>() : nullptr) frog->StartWithSpawn();
  }
#endif
}

// A frog dropped by the rain from `position` (16 units up).
inline void StartFrogWithRain([[maybe_unused]] engine::GameObject* o, [[maybe_unused]] const engine::Vec3& position) {
#ifdef DAPPLE_HAS_FROG
  if constexpr (requires(Frog& f) { f.StartWithRain(position); }) {
    if (Frog* frog = o ? o->GetComponent<Frog>() : nullptr) frog->StartWithRain(position);
  }
#endif
}

inline void InitBee([[maybe_unused]] engine::GameObject* o, [[maybe_unused]] Map* map) {
#ifdef DAPPLE_HAS_BEE
  detail::Init<Bee>(o, map);
#endif
}

inline void SetBeeVelocity([[maybe_unused]] engine::GameObject* o, [[maybe_unused]] const engine::Vec3& velocity) {
#ifdef DAPPLE_HAS_BEE
  if constexpr (requires(Bee& b) { b.velocity = velocity; }) {
    if (Bee* bee = o ? o->GetComponent<Bee>() : nullptr) bee->velocity = velocity;
  }
#endif
}

inline void InitSnake([[maybe_unused]] engine::GameObject* o, [[maybe_unused]] Map* map) {
#ifdef DAPPLE_HAS_SNAKE
  detail::Init<Snake>(o, map);
#endif
}

inline void InitBunnyKing([[maybe_unused]] engine::GameObject* o, [[maybe_unused]] Map* map) {
#ifdef DAPPLE_HAS_BUNNY_KING
  detail::Init<BunnyKing>(o, map);
#endif
}

inline void StartBunnyKingWithAlert([[maybe_unused]] engine::GameObject* o) {
#ifdef DAPPLE_HAS_BUNNY_KING
  if constexpr (requires(BunnyKing& k) { k.StartWithAlert(); }) {
    if (BunnyKing* king = o ? o->GetComponent<BunnyKing>() : nullptr) king->StartWithAlert();
  }
#endif
}

}  // namespace creature_calls
}  // namespace dapple
