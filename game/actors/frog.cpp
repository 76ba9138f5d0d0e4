// Frog: states, contacts and the run's frog count.
#include "game/actors/frog.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/core/recycled.h"
#include "game/cubes/cube.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"
#include "game/session/game_session.h"

namespace dapple {

using engine::Vec3;
using State = FSM<Frog>::State;
using StatePtr = FSM<Frog>::StatePtr;

namespace {
engine::TweenService& Tweens() { return engine::TweenService::Main(); }
// Tiles that kill a frog resting on them. AlertState tests all three, while MoveState refuses just
// trees and trunks as landings, so a jump may still end on a nail board and kill the frog there.
bool IsObstacle(TileType t) { return t == TileType::NAIL_BOARD || t == TileType::TREE || t == TileType::TRUNK; }
}  // namespace

// --- States ----------------------------------------------------------------------

class Frog::EnterState : public State {
 public:
  // Seconds spent in this state; Update compares it with kSpawnWaitSeconds, so the frog stands for
  // about 0.65 s after its 0.35 s growth before it first jumps.
  float timer = 0;
  StatePtr Enter(Frog& frog) override {
    timer = 0;
    // The collider goes off and the scale to zero before the cell is checked, so a frog refused by
    // its cell is neither seen nor touched. Init must have set the map: with no map the frog is
    // destroyed as well.
    frog.SetColliderEnabled(false);
    frog.transform().SetLocalScale(Vec3(0));
    Map* m = frog.map.Get();
    if (m && m->IsHollowAt(frog.Cell())) {
      frog.SetColliderEnabled(true);
      Tweens().Scale(frog.transform(), 1.0f, kGrowSeconds);
    } else {
      // Only a leaf cell lets a frog out; anywhere else it never appears.
      frog.DestroySelf();
    }
    return nullptr;
  }
  StatePtr Update(Frog& frog) override;
  std::string name() const override { return "EnterState"; }
};

class Frog::RainState : public State {
 public:
  // Set by the tween's callback and read by Update, so the change of state happens inside the
  // machine's own update and not in the tween's.
  bool dropComplete = false;
  StatePtr Enter(Frog& frog) override {
    dropComplete = false;
    // The frog's checked handle, not a weak_ptr to this state: it fits the
    // callback's own storage. Only this state runs until the drop lands.
    const engine::Ref<Frog> owner(&frog);
    // The drop takes 0.65 s from any height: a start at y = 13 falls at 20 units a second. If the
    // frog was killed on the way down, the cast finds another state and the callback does nothing.
    Tweens().MoveY(frog.transform(), 0.0f, kRainDropSeconds).SetEase(engine::Ease::Linear).OnComplete([owner] {
      Frog* f = owner.Get();
      if (auto* rain = f ? dynamic_cast<RainState*>(f->fsm.state.get()) : nullptr) rain->dropComplete = true;
    });
    return nullptr;
  }
  StatePtr Update(Frog& frog) override;
  std::string name() const override { return "RainState"; }
};

// The waiting state between jumps. Update tests the ground every frame and, once the wait is over,
// picks by the leader's distance between leaving, jumping and waiting on.
class Frog::AlertState : public State {
 public:
  float timer = 0;
  StatePtr Enter(Frog& frog) override {
    timer = 0;
    Map* m = frog.map.Get();
    // A frog coming to rest on an unstable floor sets it falling; the hollow test in Update then
    // decides whether the frog drowns.
    if (m && (*m)[frog.Cell()].tileType == TileType::UNSTABLE_FLOOR) m->FallUnstableFloor(frog.Cell());
    return nullptr;
  }
  StatePtr Update(Frog& frog) override;
  std::string name() const override { return "AlertState"; }
};

// One jump. Enter picks the landing and starts the tween, the tween's callback sets jumpDone, and
// Update then chooses between drowning and waiting. Tiles passed over in flight are not tested.
class Frog::MoveState : public State {
 public:
  bool jumpDone = false;
  engine::TweenHandle jumpTween;
  StatePtr Enter(Frog& frog) override;
  StatePtr Update(Frog& frog) override;
  void Exit(Frog& /*frog*/) override { jumpTween.Kill(); }
  std::string name() const override { return "MoveState"; }
  // Share of the jump done, from 0 to 1, which IsHarmless compares with kHarmlessShare. jumpDone
  // answers first, so a landed frog counts as 1 without asking the tween.
  float jumpPercentage() const { return jumpDone ? 1.0f : jumpTween.ElapsedPercentage(); }
};

// Drowning: splash, sink to y = -2, then destruction. The kill is tallied on entry, and CanChange
// refuses to leave this state, so it is tallied once.
class Frog::FallState : public State {
 public:
  explicit FallState(float d) : delay(d) {}
  float delay;
  StatePtr Enter(Frog& frog) override {
    creature::PlayEffect(ResKeeper::Inst()->WaterParticle, Utils::withY(frog.transform().position(), kEffectHeight),
                         3.0f);
    CreatureTally::Main().Killed("frog");
    const engine::Ref<engine::GameObject> self(frog.gameObject());
    // The object is destroyed here directly, not through DestroySelf, so gone_ stays false while
    // the frog sinks. The checked handle covers an object removed before the tween ends.
    Tweens().MoveY(frog.transform(), kSinkHeight, kSinkSeconds).SetDelay(delay).OnComplete([self] {
      if (engine::GameObject* o = self.Get()) engine::Destroy(o);
    });
    return nullptr;
  }
  std::string name() const override { return "FallState"; }
};

class Frog::DieState : public State {
 public:
  StatePtr Enter(Frog& frog) override {
    creature::PlayEffect(ResKeeper::Inst()->FrogDeathParticle,
                         Utils::withY(frog.transform().position(), kEffectHeight));
    CreatureTally::Main().Killed("frog");
    frog.DestroySelf();
    return nullptr;
  }
  std::string name() const override { return "DieState"; }
};

// Squashes the frog flat and leaves it lying for kCrushedLinger seconds. CanChange refuses a
// second death during that time.
class Frog::CrushedState : public State {
 public:
  StatePtr Enter(Frog& frog) override {
    // Running tweens must stop before the squash starts: the idle loop, a jump or the growth would
    // otherwise keep moving or scaling the frog against it.
    frog.scaleTween.Kill();
    Tweens().KillAll(frog.gameObject());
    if (engine::GameObject* v = frog.view.Get()) Tweens().KillAll(v);
    Tweens().ScaleY(frog.transform(), kCrushedHeight, kCrushedSeconds).SetEase(engine::Ease::OutExpo);
    frog.SetColliderEnabled(false);
    frog.PlayFrogCrushedSound();
    CreatureTally::Main().Killed("frog");
    // With a delay of 3 s gone_ stays false, so it is the state's name, not gone_, that blocks
    // further deaths while the body lies there.
    frog.DestroySelf(kCrushedLinger);
    return nullptr;
  }
  std::string name() const override { return "CrushedState"; }
};

StatePtr Frog::EnterState::Update(Frog& /*frog*/) {
  timer += engine::Time::deltaTime();
  if (timer > kSpawnWaitSeconds) return MakeRecycled<MoveState>();
  return nullptr;
}

StatePtr Frog::RainState::Update(Frog& /*frog*/) {
  if (dropComplete) return MakeRecycled<AlertState>();
  return nullptr;
}

// Hazards come before the timer test, so a frog on a bad tile dies without waiting out
// alertDuration. Without a leader neither the timer nor the hazards advance.
StatePtr Frog::AlertState::Update(Frog& frog) {
  Cube* leader = creature::Leader();
  if (!leader) return nullptr;
  timer += engine::Time::deltaTime();
  Map* m = frog.map.Get();
  if (m) {
    if (IsObstacle((*m)[frog.Cell()].tileType)) return MakeRecycled<DieState>();
    if (m->IsHollowAt(frog.Cell())) return MakeRecycled<FallState>(0.0f);
  }
  if (timer < frog.alertDuration) return nullptr;
  const float distance = glm::distance(leader->transform().position(), frog.transform().position());
  // With the default radii, a leader 12 away removes the frog without tallying a kill, one 5 away
  // makes it jump, and one 8 away keeps it here. The timer is not reset in that last case, so the
  // distance is tested again each frame.
  if (distance > frog.destructRadius) {
    frog.DestroySelf();
    return nullptr;
  }
  if (distance <= frog.alertRadius) return MakeRecycled<MoveState>();
  return nullptr;
}

// Tries up to kJumpTries random cells around the leader and takes the first that is no tree or
// trunk. With no leader or no usable cell the frog goes back to waiting a full alertDuration.
StatePtr Frog::MoveState::Enter(Frog& frog) {
  jumpDone = false;
  Cube* leader = creature::Leader();
  Map* m = frog.map.Get();
  if (!leader) return MakeRecycled<AlertState>();
  engine::Random& random = engine::Random::Global();
  const Vec3 from = frog.transform().position();
  bool found = false;
  Vec3 landing(0);
  for (int i = 0; i < kJumpTries && !found; ++i) {
    const int dx = random.Range(-1, 1);  // -1 or 0: frogs lean to the leader's left
    const int dz = random.Range(0, 4);
    const Vec3 target = leader->transform().position() + Vec3(static_cast<float>(dx), 0, static_cast<float>(dz));
    Vec3 d = target - from;
    const float length = glm::length(d);
    // Shortens a long jump but keeps its direction. With the frog at (2, 0, 0) and the target at
    // (10, 0, 0), the length 8 is scaled by 5/8 and the frog lands at (7, 0, 0), so the tile is
    // tested there and not at the target.
    if (length >= kMaxJumpLength) d *= kMaxJumpLength / length;
    const Vec3 candidate = from + d;
    const TileType tile = m ? (*m)[RoundToInt(candidate)].tileType : TileType::FLOOR;
    if (tile != TileType::TREE && tile != TileType::TRUNK) {
      landing = Utils::withY(candidate, 0.0f);
      found = true;
    }
  }
  if (!found) return MakeRecycled<AlertState>();
  frog.transform().SetRotation(creature::LookFlat(from, landing, frog.transform().rotation()));
  // A checked handle alone fits the callback's own storage (a weak_ptr to
  // the state does not, and would cost an allocation a jump). Leaving this
  // state kills the tween, so the move running when it lands is this one.
  const engine::Ref<Frog> owner(&frog);
  // Auto-kill is off so that the handle still refers to the tween after it completes; Exit kills
  // it.
  jumpTween = Tweens()
                  .Jump(frog.transform(), landing, kJumpHeight, 1, kJumpSeconds)
                  .SetEase(engine::Ease::Linear)
                  .SetAutoKill(false)
                  .OnComplete([owner] {
                    Frog* f = owner.Get();
                    auto* move = f ? dynamic_cast<MoveState*>(f->fsm.state.get()) : nullptr;
                    if (!move) return;
                    f->PlayFrogSound();
                    move->jumpDone = true;
                  });
  return nullptr;
}

StatePtr Frog::MoveState::Update(Frog& frog) {
  if (!jumpDone) return nullptr;
  Map* m = frog.map.Get();
  if (m && m->IsHollowAt(frog.Cell())) return MakeRecycled<FallState>(0.0f);
  return MakeRecycled<AlertState>();
}

// --- Frog --------------------------------------------------------------------------

Frog::Frog() : Actor(ActorType::Frog) {}

Frog::~Frog() = default;

// Must run before either Start method, as the states read the map. The endless 0.5 s squash loop
// scales the "anchor" child, so it does not clash with the growth tween on the frog's own
// transform.
void Frog::Init(Map* owner) {
  map = owner;
  view = gameObject()->Find("anchor");
  if (engine::GameObject* v = view.Get()) {
    scaleTween = Utils::Make(Tweens().CreateSequence(), {Tweens().ScaleY(v->transform(), kIdleSquash, kIdleHalfSeconds),
                                                         Tweens().ScaleY(v->transform(), 1.0f, kIdleHalfSeconds)});
    scaleTween.SetLoops(-1, engine::LoopType::Restart);
  }
  CreatureTally::Main().Spawned("frog");
}

// Remembers which session to give the place back to; it does not raise the count itself. Later
// calls are ignored, so OnDestroy lowers one session's count by one.
void Frog::CountIn(const std::shared_ptr<GameSession>& session) {
  if (counted_ || !session) return;
  countedIn_ = session;
  counted_ = true;
}

void Frog::StartWithSpawn() { fsm.Run(*this, MakeRecycled<EnterState>()); }

// The position is set before the state runs because the drop changes only y: x and z here decide
// where the frog lands.
void Frog::StartWithRain(const Vec3& fromPos) {
  transform().SetPosition(fromPos);
  fsm.Run(*this, MakeRecycled<RainState>());
}

std::string Frog::StateName() const { return fsm.state ? fsm.state->name() : std::string(); }

IntVec2 Frog::Cell() const { return RoundToInt(transform().position()); }

// Compares state names, as do IsHarmless and CanChange, so renaming what a state's name() returns
// changes the contact rules.
bool Frog::IsInAir() const {
  const std::string n = StateName();
  return n == "RainState" || n == "MoveState";
}

// Whether a touching cube kills the frog. A jump is harmless for its first fifth, 0.24 s of 1.2 s;
// growing and sinking frogs are not harmless.
bool Frog::IsHarmless() const {
  if (!fsm.state) return false;
  const std::string n = fsm.state->name();
  if (n == "AlertState" || n == "RainState" || n == "CrushedState" || n == "DieState") return true;
  if (n == "MoveState") return static_cast<const MoveState&>(*fsm.state).jumpPercentage() < kHarmlessShare;
  return false;
}

bool Frog::CanChange() const {
  if (!fsm.state || gone_) return false;
  const std::string n = fsm.state->name();
  // A drowning frog is already on its way out: a second death would count and splash twice.
  return n != "DieState" && n != "CrushedState" && n != "FallState";
}

void Frog::Die() {
  if (CanChange()) fsm.ChangeState(*this, MakeRecycled<DieState>());
}

void Frog::Crush() {
  if (CanChange()) fsm.ChangeState(*this, MakeRecycled<CrushedState>());
}

void Frog::PlayFrogSound() {
  if (Utils::IsInsideScreen(transform().position()) && engine::Random::Global().Value() < 0.5f) {
    creature::PlayClip(defaultSound);
  }
}

void Frog::PlayFrogCrushedSound() {
  if (Utils::IsInsideScreen(transform().position())) creature::PlayClip(crushSound);
}

// Just an immediate destroy sets gone_, which stops Update and contacts at once. A delayed one
// leaves both running until the object goes.
void Frog::DestroySelf(float delay) {
  if (gone_) return;
  gone_ = delay <= 0.0f;
  engine::Destroy(gameObject(), delay);
}

void Frog::SetColliderEnabled(bool on) {
  if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(on);
}

// Without a leader the states stand still, but tweens are not driven from here: a jump may land
// meanwhile, and MoveState acts on jumpDone once a leader is back.
void Frog::Update() {
  if (gone_ || !creature::Leader()) return;
  fsm.Update(*this);
}

void Frog::OnDestroy() {
  // However the frog goes (drowned, killed, crushed, left behind, cleared
  // with the map), its place in the run's count is given back once.
  if (!counted_) return;
  counted_ = false;
  // A session that has already ended has no count left to lower.
  if (auto session = countedIn_.lock()) session->setGlobalFrogCount(session->globalFrogCount() - 1);
}

// Contacts by the other actor's kind. A harmless frog dies if a cube meets it in the air and is
// crushed on the ground; otherwise the cube case does nothing here.
void Frog::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* o = other.gameObject();
  const Actor* actor = o ? o->GetComponent<Actor>() : nullptr;
  if (!actor || gone_) return;
  switch (actor->actorType) {
    case ActorType::Cube:
      if (IsHarmless()) {
        if (IsInAir()) {
          Die();
        } else {
          Crush();
        }
      }
      break;
    case ActorType::Frog:
      // The lower frog is the one crushed. At equal heights neither is.
      if (IsHarmless() && transform().position().y < actor->transform().position().y) Crush();
      break;
    case ActorType::BulletStraight:
      if (const auto* bullet = o->GetComponent<BulletStraight>(); bullet && bullet->IsOnLayer(BulletStraight::kPlayerLayer))
        Die();
      break;
    // These kill whether or not the frog is harmless. A hedgehog carries the Snake kind, so it
    // falls under this case too.
    case ActorType::Bee:
    case ActorType::Snake:
    case ActorType::Scorpion:
    case ActorType::ShooterFlower:
    case ActorType::BunnyKing:
    case ActorType::Trunk:
    case ActorType::Tree:
      Die();
      break;
    default:
      break;
  }
}

}  // namespace dapple
