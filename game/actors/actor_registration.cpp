// Template names and fields of the actor components.
#include "game/actors/actor_registration.h"

#include <nlohmann/json.hpp>

#include "engine/resources/component_registry.h"
#include "game/actors/bee.h"
#include "game/actors/bunny_king.h"
#include "game/actors/creature_common.h"
#include "game/actors/frog.h"
#include "game/actors/hedgehog.h"
#include "game/actors/scorpion.h"
#include "game/actors/snake.h"
#include "game/actors/booster.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/chest.h"
#include "game/actors/flower.h"
#include "game/actors/key.h"
#include "game/actors/lotus_leaf.h"
#include "game/actors/nail_board.h"
#include "game/actors/shooter_flower.h"
#include "game/actors/tree.h"
#include "game/actors/trunk.h"

namespace dapple {

namespace {
// Field() deduces the class from the member pointer, so the base's field is
// named through the derived class.
template <class T>
constexpr ActorType T::*ActorTypeOf() {
  // &Frog::actorType would still have the type ActorType Actor::*, since the member is declared in
  // the base, so the cast is what lets Field() see T. It compiles only while T derives from Actor.
  return static_cast<ActorType T::*>(&Actor::actorType);
}

// A sound named by its resource path ("Sound/frog_croak"); null clears it.
template <class T>
auto ClipField(engine::AudioClip* T::*member) {
  // The member pointer is captured by value because the setter is kept by the registry and runs
  // long after ClipField has returned.
  return [member](T& owner, const nlohmann::json& value, engine::FieldContext& ctx) {
    if (value.is_null()) {
      owner.*member = nullptr;
      return true;
    }
    // This check must come before get_ref, which throws on a JSON value that is not a string. A
    // number or an object is refused with ctx.error set, and the owner keeps the clip it had.
    if (!value.is_string()) {
      ctx.error = "expected a sound path";
      return false;
    }
    // Read in place: a copy of a long path would reach the heap for every creature built in play.
    owner.*member = creature::Clip(value.get_ref<const std::string&>());
    return true;
  };
}
}  // namespace

// Ties each actor class to the name templates use for it, and each tunable member to a JSON key.
// The strings are the contract with the template files: a C++ member can be renamed freely, but
// changing a string breaks the templates that use it. Keys that map straight onto a member go
// through Field; sounds go through Setter, because the template holds a path and the member holds
// a clip pointer.
void RegisterActorComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  // A plain Actor starts as ActorType::None, which Bee::OnTriggerEnter ignores, so an object
  // carrying just this component needs actorType in its template to take part in such contacts.
  registry.Register<Actor>("Actor").Field("actorType", &Actor::actorType);
  registry.Register<NailBoard>("NailBoard")
      .Field("actorType", ActorTypeOf<NailBoard>())
      .Field("upright", &NailBoard::upright)
      .Field("uprightTall", &NailBoard::uprightTall)
      .Field("crushed", &NailBoard::crushed);
  registry.Register<Key>("Key").Field("actorType", ActorTypeOf<Key>());
  registry.Register<LotusLeaf>("LotusLeaf")
      .Field("actorType", ActorTypeOf<LotusLeaf>())
      .Field("frogInterval", &LotusLeaf::frogInterval)
      .Field("frogTime", &LotusLeaf::frogTime)
      .Field("active", &LotusLeaf::active)
      .Field("maxSpawn", &LotusLeaf::maxSpawn);
  registry.Register<ShooterFlower>("ShooterFlower")
      .Field("actorType", ActorTypeOf<ShooterFlower>())
      .Field("alertRadius", &ShooterFlower::alertRadius)
      .Field("neck", &ShooterFlower::neck);
  registry.Register<BulletStraight>("BulletStraight").Field("actorType", ActorTypeOf<BulletStraight>());
  // The two sounds are resolved to clips while the component is being filled from the template, so
  // a frog built in play does this work again for each instance.
  registry.Register<Frog>("Frog")
      .Field("actorType", ActorTypeOf<Frog>())
      .Field("alertRadius", &Frog::alertRadius)
      .Field("destructRadius", &Frog::destructRadius)
      .Setter("defaultSound", ClipField(&Frog::defaultSound))
      .Setter("crushSound", ClipField(&Frog::crushSound));
  // moveDuration is both the bee's lifetime and the base of its fade in Bee::Alpha. Below 1 second
  // the bee never becomes fully opaque: with 0.8 the peak, at 0.4 seconds, is an alpha of 0.8.
  registry.Register<Bee>("Bee").Field("actorType", ActorTypeOf<Bee>()).Field("moveDuration", &Bee::moveDuration);
  registry.Register<Snake>("Snake")
      .Field("actorType", ActorTypeOf<Snake>())
      .Field("head", &Snake::head)
      .Field("tail", &Snake::tail)
      .Field("alertRadius", &Snake::alertRadius);
  registry.Register<Scorpion>("Scorpion")
      .Field("actorType", ActorTypeOf<Scorpion>())
      .Field("alertRadius", &Scorpion::alertRadius)
      .Field("destructRadius", &Scorpion::destructRadius)
      .Setter("dirtSound", ClipField(&Scorpion::dirtSound));
  registry.Register<Hedgehog>("Hedgehog")
      .Field("actorType", ActorTypeOf<Hedgehog>())
      .Field("speed", &Hedgehog::speed)
      .Field("alertRadius", &Hedgehog::alertRadius)
      .Field("destructRadius", &Hedgehog::destructRadius);
  registry.Register<BunnyKing>("BunnyKing")
      .Field("actorType", ActorTypeOf<BunnyKing>())
      .Field("alertRadius", &BunnyKing::alertRadius)
      .Field("destructRadius", &BunnyKing::destructRadius);
  registry.Register<Booster>("Booster")
      .Field("actorType", ActorTypeOf<Booster>())
      .Field("boosterType", &Booster::boosterType)
      .Field("critRatio", &Booster::critRatio);
  // These last four expose nothing but their kind. Overriding it changes how others react: a Tree
  // retagged as Flower no longer kills a bee that touches it.
  registry.Register<Chest>("Chest").Field("actorType", ActorTypeOf<Chest>());
  registry.Register<Flower>("Flower").Field("actorType", ActorTypeOf<Flower>());
  registry.Register<Tree>("Tree").Field("actorType", ActorTypeOf<Tree>());
  registry.Register<Trunk>("Trunk").Field("actorType", ActorTypeOf<Trunk>());
}

}  // namespace dapple
