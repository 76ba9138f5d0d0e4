// Template names and fields of the actor components.
#include "game/actors/actor_registration.h"

#include "engine/resources/component_registry.h"
#include "game/actors/booster.h"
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
  return static_cast<ActorType T::*>(&Actor::actorType);
}
}  // namespace

void RegisterActorComponents() {
  auto& registry = engine::ComponentRegistry::Main();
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
  registry.Register<ShooterFlower>("ShooterFlower").Field("actorType", ActorTypeOf<ShooterFlower>());
  registry.Register<Booster>("Booster")
      .Field("actorType", ActorTypeOf<Booster>())
      .Field("boosterType", &Booster::boosterType)
      .Field("critRatio", &Booster::critRatio);
  registry.Register<Chest>("Chest").Field("actorType", ActorTypeOf<Chest>());
  registry.Register<Flower>("Flower").Field("actorType", ActorTypeOf<Flower>());
  registry.Register<Tree>("Tree").Field("actorType", ActorTypeOf<Tree>());
  registry.Register<Trunk>("Trunk").Field("actorType", ActorTypeOf<Trunk>());
}

}  // namespace dapple
