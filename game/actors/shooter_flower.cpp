// ShooterFlower: aim, fire, sink and die.
#include "game/actors/shooter_flower.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/core/recycled.h"
#include "game/cubes/cube.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/prefab_root.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;
using State = FSM<ShooterFlower>::State;
using StatePtr = FSM<ShooterFlower>::StatePtr;

namespace {
// Made once at start-up: built from the literal at each shot, a path this
// long would reach the heap for every shot.
const std::string kBulletPathString = ShooterFlower::kBulletPath;
}  // namespace

// Drives a flower that aims, fires and is finally handed back to its pool. Init starts AlertState,
// which turns the neck towards the leader and passes to ShootState once its timer has run out and
// the leader is in range; ShootState fires and returns to AlertState. A hole leads to FallState,
// which sinks the flower and then calls Remove, while a deadly contact goes through Die, which
// calls Remove directly. Both set dead_ first, which stops updates and a second death, and Init
// clears it for the next use.
class ShooterFlower::FallState : public State {
 public:
  explicit FallState(float d) : delay(d) {}
  float delay;
  StatePtr Enter(ShooterFlower& flower) override {
    flower.MarkDead();
    CreatureTally::Main().Killed("shooter_flower");
    ShooterFlower* owner = &flower;
    const engine::Ref<ShooterFlower> self(owner);
    engine::TweenService::Main()
        .MoveY(flower.transform(), kSinkHeight, kSinkSeconds)
        .SetDelay(delay)
        .OnComplete([self] {
          // The handle is checked because the flower may be gone by the time the delay and the
          // sink have passed.
          if (ShooterFlower* f = self.Get()) f->Remove();
        });
    return nullptr;
  }
};

class ShooterFlower::AlertState : public State {
 public:
  float timer = 0;
  float duration = 3.0f;
  StatePtr Update(ShooterFlower& flower) override;
};

class ShooterFlower::ShootState : public State {
 public:
  // With interval and timer both at 0, the first update that sees time pass fires. At a delta of
  // 0.016 s the timer exceeds 0, count drops from 1 to 0 and the same update returns to
  // AlertState.
  float interval = 0;
  float timer = 0;
  int32_t count = 1;
  StatePtr Update(ShooterFlower& flower) override {
    Cube* leader = creature::Leader();
    if (!leader) return nullptr;
    timer += engine::Time::deltaTime();
    if (timer > interval) {
      --count;
      // The result is ignored, so the shot is used up even when no bullet could be made.
      flower.Fire(leader->transform().position());
      timer -= interval;
    }
    if (count == 0) return MakeRecycled<AlertState>();
    return nullptr;
  }
};

StatePtr ShooterFlower::AlertState::Update(ShooterFlower& flower) {
  Cube* leader = creature::Leader();
  if (!leader) return nullptr;
  timer += engine::Time::deltaTime();
  const Vec3 target = leader->transform().position();
  const Vec3 position = flower.transform().position();
  const float distance = glm::distance(target, position);
  if (engine::GameObject* n = flower.neck.Get()) {
    engine::Transform& t = n->transform();
    Vec3 d = target - position;
    d.y = 0;
    // A leader straight above or below leaves no horizontal direction, and normalizing a zero
    // vector would give an invalid rotation.
    if (glm::length(d) > 1e-5f) {
      const Vec3 up = glm::cross(t.forward(), t.right());
      const engine::Quat aim = engine::math::LookRotation(glm::normalize(d), up);
      // The fraction grows with the timer and applies to the turn still left: at 1.5 s each update
      // covers half of it. Past 3 s it is held at 1, so a flower waiting for a leader out of range
      // faces it exactly.
      t.SetRotation(engine::math::Slerp(t.rotation(), aim, std::min(timer / duration, 1.0f)));
    }
  }
  // Tested before the hole, so a flower ready to fire over one still shoots and sinks on a later
  // AlertState update.
  if (timer > duration && distance <= flower.alertRadius) return MakeRecycled<ShootState>();
  Map* m = flower.map.Get();
  if (m && (*m)[flower.Cell()].tileType == TileType::HOLE) return MakeRecycled<FallState>(0.0f);
  return nullptr;
}

void ShooterFlower::Init(Map* owner) {
  map = owner;
  // A pooled flower comes back with the state of its last life: dead_ still set would keep Update
  // from ever running the machine, and the neck would keep its old aim without the reset below.
  dead_ = false;
  SetHitOnce(false);
  if (!neck.Get()) neck = gameObject()->Find("head");
  fsm.Run(*this, MakeRecycled<AlertState>());
  if (engine::GameObject* n = neck.Get()) n->transform().SetLocalRotation(engine::math::Identity());
  CreatureTally::Main().Spawned("shooter_flower");
}

BulletStraight* ShooterFlower::Fire(const Vec3& leaderPosition) {
  Vec3 d = leaderPosition - transform().position();
  d.y = 0;
  const float length = glm::length(d);
  // Height is dropped so the shot flies level: an offset of (3, 1, 4) becomes (3, 0, 4), length 5,
  // and then (0.6, 0, 0.8). With no horizontal offset the flower's forward is used, which avoids a
  // division by zero.
  d = length > 1e-5f ? d / length : transform().forward();
  BulletStraight* bullet = Utils::MakeResObj<BulletStraight>(kBulletPathString);
  if (!bullet) return nullptr;
  // Under the map rather than the tile: a tile that sinks must not drag the shot down with it.
  Map* m = map.Get();
  bullet->transform().SetParent(m ? &m->transform() : transform().parent(), true);
  bullet->Init(Utils::withY(transform().position(), kMuzzleHeight), d, kBulletSpeed, kBulletSeconds,
               BulletStraight::kEnemyLayer);
  creature::PlayClip(creature::Clip(kShootSound));
  return bullet;
}

void ShooterFlower::Update() {
  if (dead_) return;
  fsm.Update(*this);
}

void ShooterFlower::Die() {
  // Two contacts in one frame spawn one effect, and the tile is returned once.
  if (dead_) return;
  dead_ = true;
  creature::PlayEffect(ResKeeper::Inst()->BeeDeathParticle, Utils::withY(transform().position(), kEffectHeight));
  CreatureTally::Main().Killed("shooter_flower");
  Remove();
}

void ShooterFlower::Remove() {
  fsm.Stop();
  // Tweens left on the object could otherwise go on changing it after the pool hands it out again.
  engine::TweenService::Main().KillAll(gameObject());
  // The pooled plant may carry the flower on a child: go up to its own pool root.
  for (engine::GameObject* o = gameObject(); o; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr) {
    const PrefabRoot* root = o->GetComponent<PrefabRoot>();
    // The search starts at the flower itself and passes over roots with another key, such as one
    // further down the chain. Without a match or a pool manager the flower is only switched off
    // below, not destroyed.
    if (root && root->poolKey == kPoolKey && MapPoolManager::Exists()) {
      MapPoolManager::Inst()->PoolDestroy(o);
      return;
    }
  }
  gameObject()->SetActive(false);
}

void ShooterFlower::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* o = other.gameObject();
  const Actor* actor = o ? o->GetComponent<Actor>() : nullptr;
  if (!actor || dead_) return;
  switch (actor->actorType) {
    case ActorType::Bee:
    case ActorType::Snake:
    case ActorType::Scorpion:
    case ActorType::Frog:
    case ActorType::BunnyKing:
      Die();
      break;
    case ActorType::BulletStraight:
      // Shots from Fire are on the enemy layer, so they do not kill flowers.
      if (const auto* bullet = o->GetComponent<BulletStraight>(); bullet && bullet->IsOnLayer(BulletStraight::kPlayerLayer))
        Die();
      break;
    default:
      break;
  }
}

}  // namespace dapple
