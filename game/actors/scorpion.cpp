// Scorpion: dig out, charge, burrow away, die or sink.
#include "game/actors/scorpion.h"

#include <algorithm>
#include <array>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/actors/tree.h"
#include "game/actors/trunk.h"
#include "game/core/recycled.h"
#include "game/cubes/cube.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;
using State = FSM<Scorpion>::State;
using StatePtr = FSM<Scorpion>::StatePtr;

namespace {
// Runs a scorpion as a chain of states, each returning the next state or null to stay. Init starts
// EnterState, which grows the scorpion out of the dirt; AlertState and MoveState then alternate
// between waiting and charging until a hole, nail board, contact, distance or the charge limit
// leads to FallState, DieState or ExitState. Those three call MarkDead first, and dead_ then shuts
// off Update, Die and the trigger handler, so a scorpion ends once. Tweens do the moving and
// scaling, while the states only start them and watch for the result.
engine::TweenService& Tweens() { return engine::TweenService::Main(); }
float SignOrPlus(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

// Casts a ray at y 0.5 and stops one step short of the nearest obstacle's centre: a tree at (3, 0,
// 0) met along (1, 0, 0) gives (2, 0, 0). A blocked path yields y 0 and a free one keeps the
// height of `from`, so MoveState puts its own height back on the result.
Vec3 ChargeTarget(const Vec3& from, const Vec3& direction, float length, const engine::GameObject* self) {
  std::array<engine::RaycastHit, 16> hits;
  const int n = engine::PhysicsWorld::Main().RaycastAll(Utils::withY(from, 0.5f), direction, length, hits.data(),
                                                        static_cast<int>(hits.size()));
  // The nearest obstacle stops the charge, whatever order the query reports hits in.
  const engine::RaycastHit* best = nullptr;
  // Capped at the buffer's 16 entries, so a larger count from the query cannot lead the loop past
  // the array.
  for (int i = 0; i < std::min(n, static_cast<int>(hits.size())); ++i) {
    const engine::RaycastHit& hit = hits[static_cast<size_t>(i)];
    const engine::Collider* c = hit.collider.Get();
    engine::GameObject* o = c ? c->gameObject() : nullptr;
    if (!o || o == self) continue;
    if (!o->GetComponent<Tree>() && !o->GetComponent<Trunk>() && !o->GetComponent<Scorpion>()) continue;
    if (!best || hit.distance < best->distance) best = &hit;
  }
  if (!best) return from + direction * length;
  return Utils::withY(best->collider.Get()->gameObject()->transform().position(), 0.0f) - direction;
}

class Scorpion::DieState : public State {
 public:
  StatePtr Enter(Scorpion& s) override {
    s.MarkDead();
    creature::PlayEffect(ResKeeper::Inst()->BeeDeathParticle, Utils::withY(s.transform().position(), kEffectHeight),
                         1.0f, true);
    CreatureTally::Main().Killed("scorpion");
    engine::Destroy(s.gameObject());
    return nullptr;
  }
};

class Scorpion::FallState : public State {
 public:
  explicit FallState(float d) : delay(d) {}
  float delay;
  StatePtr Enter(Scorpion& s) override {
    s.MarkDead();
    CreatureTally::Main().Killed("scorpion");
    // The sink outlasts this call, so the callback holds a checked handle and does nothing if the
    // object is already gone.
    const engine::Ref<engine::GameObject> self(s.gameObject());
    Tweens().MoveY(s.transform(), kSinkHeight, kSinkSeconds).SetDelay(delay).OnComplete([self] {
      if (engine::GameObject* o = self.Get()) engine::Destroy(o);
    });
    return nullptr;
  }
};

class Scorpion::ExitState : public State {
 public:
  StatePtr Enter(Scorpion& s) override {
    s.MarkDead();
    engine::GameObject* pars = creature::PlayOwnEffect(ResKeeper::Inst()->ScorpionParticle, s.transform().position());
    if (pars) engine::Destroy(pars, kBurrowGone);
    Tweens().Scale(s.transform(), 0.0f, kBurrowSeconds).SetEase(engine::Ease::OutBack);
    Tweens().MoveY(s.transform(), -1.0f, kBurrowSeconds).SetEase(engine::Ease::OutBack);
    // Removal comes at 0.5 s, before the 0.7 s tweens have run out. Burrowing away is not reported
    // to the tally as a kill.
    engine::Destroy(s.gameObject(), kBurrowGone);
    return nullptr;
  }
};

class Scorpion::AlertState : public State {
 public:
  float timer = 0;
  float duration = 0.4f;
  StatePtr Update(Scorpion& s) override;
};

class Scorpion::MoveState : public State {
 public:
  bool moveDone = false;
  engine::SequenceHandle moveSeq;
  StatePtr Enter(Scorpion& s) override {
    moveDone = false;
    Cube* leader = creature::Leader();
    if (!leader) return MakeRecycled<AlertState>();
    const Vec3 position = s.transform().position();
    const Vec3 d = leader->transform().position() - position;
    const int k = engine::Random::Global().Range(0, 3);
    Vec3 direction;
    float length;
    // The charge follows the axis with the larger gap, and a tie goes to z. With d = (3, 0, -5)
    // the direction is (0, 0, -1) and the length 5 + k, so a k above zero carries the charge past
    // the leader.
    if (std::abs(d.x) > std::abs(d.z)) {
      direction = Vec3(SignOrPlus(d.x), 0, 0);
      length = std::abs(d.x) + static_cast<float>(k);
    } else {
      direction = Vec3(0, 0, SignOrPlus(d.z));
      length = std::abs(d.z) + static_cast<float>(k);
    }
    const Vec3 target = ChargeTarget(position, direction, length, s.gameObject());
    // Measured again because an obstacle may have shortened the path. Taking the start at the
    // target's height leaves only the horizontal distance, which sets the time: 6 units at speed 2
    // take 3 s.
    length = glm::distance(Utils::withY(position, target.y), target);
    std::weak_ptr<State> self = Self();
    moveSeq = Tweens().CreateSequence();
    // With an obstacle one step away the target is the scorpion's own spot; the extra 0.01 along
    // the direction still gives LookAt a point ahead to turn to.
    moveSeq.Append(Tweens().LookAt(s.transform(), Utils::withY(target, position.y) + direction * 0.01f, kTurnSeconds))
        .Append(Tweens().Move(s.transform(), Utils::withY(target, position.y), length / s.speed).SetEase(engine::Ease::Linear))
        .AppendCallback([self] {
          // Only raises a flag, and only while this state still exists; the change of state itself
          // waits for the next Update.
          if (auto st = self.lock()) static_cast<MoveState&>(*st).moveDone = true;
        });
    moveSeq.SetTarget(s.gameObject());
    return nullptr;
  }
  StatePtr Update(Scorpion& s) override {
    // Tested before the tile, so a finished charge counts and returns to AlertState whatever lies
    // underneath. Nail boards are looked for only here, during a charge; AlertState looks for
    // holes alone.
    if (moveDone) {
      ++s.moveCount;
      return MakeRecycled<AlertState>();
    }
    Map* m = s.map.Get();
    if (!m) return nullptr;
    const TileType t = (*m)[s.Cell()].tileType;
    if (t == TileType::NAIL_BOARD) return MakeRecycled<DieState>();
    if (t == TileType::HOLE) return MakeRecycled<FallState>(0.0f);
    return nullptr;
  }
  // A charge cut short by a hole, a nail board or a contact would otherwise keep moving the
  // scorpion while the next state runs.
  void Exit(Scorpion& /*s*/) override {
    moveSeq.Kill();
    moveSeq = {};
  }
};

class Scorpion::EnterState : public State {
 public:
  engine::Ref<engine::GameObject> pars;
  StatePtr Enter(Scorpion& s) override {
    pars = creature::PlayOwnEffect(ResKeeper::Inst()->ScorpionParticle, s.transform().position());
    s.transform().SetLocalScale(Vec3(0));
    Tweens().Scale(s.transform(), 1.0f, kGrowSeconds).SetEase(engine::Ease::OutBack);
    s.PlayDirtSpawnSound();
    return nullptr;
  }
  // Waits for the dirt to settle, not for the 0.5 s growth: the state ends once no particle system
  // under the effect is alive, or at once when there is no effect. The effect object is destroyed
  // here.
  StatePtr Update(Scorpion& /*s*/) override {
    engine::GameObject* p = pars.Get();
    bool alive = false;
    if (p && !p->destroyRequested()) {
      std::vector<engine::ParticleSystem*> systems;
      p->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
      for (engine::ParticleSystem* system : systems) alive = alive || system->IsAlive();
    }
    if (alive) return nullptr;
    if (p) engine::Destroy(p);
    return MakeRecycled<AlertState>();
  }
};

StatePtr Scorpion::AlertState::Update(Scorpion& s) {
  Cube* leader = creature::Leader();
  if (!leader) return nullptr;
  timer += engine::Time::deltaTime();
  const float distance = glm::distance(leader->transform().position(), s.transform().position());
  // Leaving is tested before charging and does not wait for the timer: after the fourth charge
  // moveCount is 4, and the next update with a leader burrows. With the default radii, a leader
  // between 8 and 20 units away just keeps the scorpion waiting.
  if (distance > s.destructRadius || s.moveCount >= kMaxCharges) return MakeRecycled<ExitState>();
  if (timer > duration && distance <= s.alertRadius) return MakeRecycled<MoveState>();
  Map* m = s.map.Get();
  if (m && (*m)[s.Cell()].tileType == TileType::HOLE) return MakeRecycled<FallState>(0.0f);
  return nullptr;
}

void Scorpion::Init(Map* owner, float chargeSpeed) {
  view = gameObject()->Find("default");
  map = owner;
  // A speed of zero or below would make the charge last forever (or go back in time).
  speed = std::max(chargeSpeed, kMinSpeed);
  // The idle pulse stretches the child, not the root, whose scale EnterState and ExitState
  // animate. One loop takes 0.5 s: up to 1.2, then back to 1.
  if (engine::GameObject* v = view.Get()) {
    Utils::Make(Tweens().CreateSequence(), {Tweens().ScaleY(v->transform(), kIdleStretch, kIdleHalfSeconds),
                                            Tweens().ScaleY(v->transform(), 1.0f, kIdleHalfSeconds)})
        .SetLoops(-1, engine::LoopType::Restart);
  }
  CreatureTally::Main().Spawned("scorpion");
  fsm.Run(*this, MakeRecycled<EnterState>());
}

void Scorpion::PlayDirtSpawnSound() {
  if (Utils::IsInsideScreen(transform().position())) creature::PlayClip(dirtSound);
}

void Scorpion::Update() {
  if (dead_) return;
  fsm.Update(*this);
}

void Scorpion::Die() {
  if (dead_) return;
  fsm.ChangeState(*this, MakeRecycled<DieState>());
}

void Scorpion::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* o = other.gameObject();
  if (!o || dead_) return;
  // This call ends only the scorpion it runs on; the other one depends on its own trigger call.
  if (o->GetComponent<Scorpion>()) {
    Die();
    return;
  }
  if (const auto* bullet = o->GetComponent<BulletStraight>(); bullet && bullet->IsOnLayer(BulletStraight::kPlayerLayer))
    Die();
}

}  // namespace dapple
