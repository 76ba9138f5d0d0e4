// Hedgehog: wait, roll, die or drown.
#include "game/actors/hedgehog.h"

#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/creature_common.h"
#include "game/actors/scorpion.h"
#include "game/core/recycled.h"
#include "game/cubes/cube.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;
using State = FSM<Hedgehog>::State;
using StatePtr = FSM<Hedgehog>::StatePtr;

namespace {
engine::TweenService& Tweens() { return engine::TweenService::Main(); }
// Zero counts as plus, so a roll has a direction even when the leader stands on the very same
// spot.
float SignOrPlus(float v) { return v < 0 ? -1.0f : 1.0f; }
bool IsObstacle(TileType t) { return t == TileType::NAIL_BOARD || t == TileType::TREE || t == TileType::TRUNK; }
}  // namespace

class Hedgehog::DieState : public State {
 public:
  StatePtr Enter(Hedgehog& h) override {
    creature::PlayEffect(ResKeeper::Inst()->FrogDeathParticle, Utils::withY(h.transform().position(), kEffectHeight));
    CreatureTally::Main().Killed("hedgehog");
    h.DestroySelf();
    return nullptr;
  }
  std::string name() const override { return "DieState"; }
};

// Drowning: the kill is tallied on entry, then the body sinks to y = -2 and its object is
// destroyed directly. gone_ stays false meanwhile, so Die tests for this state by name.
class Hedgehog::FallState : public State {
 public:
  explicit FallState(float d) : delay(d) {}
  float delay;
  StatePtr Enter(Hedgehog& h) override {
    creature::PlayEffect(ResKeeper::Inst()->WaterParticle, Utils::withY(h.transform().position(), kEffectHeight), 3.0f);
    CreatureTally::Main().Killed("hedgehog");
    const engine::Ref<engine::GameObject> self(h.gameObject());
    Tweens().MoveY(h.transform(), kSinkHeight, kSinkSeconds).SetDelay(delay).OnComplete([self] {
      if (engine::GameObject* o = self.Get()) engine::Destroy(o);
    });
    return nullptr;
  }
  std::string name() const override { return "FallState"; }
};

class Hedgehog::AlertState : public State {
 public:
  float timer = 0;
  StatePtr Enter(Hedgehog& h) override {
    timer = 0;
    Map* m = h.map.Get();
    if (m && (*m)[h.Cell()].tileType == TileType::UNSTABLE_FLOOR) m->FallUnstableFloor(h.Cell());
    return nullptr;
  }
  StatePtr Update(Hedgehog& h) override;
  std::string name() const override { return "AlertState"; }
};

// One roll: a turn, then a straight move along x or z. Exit kills the sequence, so a hedgehog that
// dies or drowns halfway stops rolling.
class Hedgehog::MoveState : public State {
 public:
  bool moveDone = false;
  engine::SequenceHandle moveSeq;
  StatePtr Enter(Hedgehog& h) override {
    moveDone = false;
    Cube* leader = creature::Leader();
    if (!leader) return MakeRecycled<AlertState>();
    const Vec3 position = h.transform().position();
    const Vec3 d = leader->transform().position() - position;
    // The longer axis wins and a tie goes to z. With the leader at an offset of (3, 0, -4) the
    // roll heads along (0, 0, -1).
    const Vec3 direction =
        std::abs(d.x) > std::abs(d.z) ? Vec3(SignOrPlus(d.x), 0, 0) : Vec3(0, 0, SignOrPlus(d.z));
    // ChargeTarget may end the roll early, so the time comes from the actual length: a full 3
    // cells at speed 2 takes 1.5 s after the 0.5 s turn. The height is kept.
    const Vec3 target = Utils::withY(ChargeTarget(position, direction, kRollCells, h.gameObject()), position.y);
    const float length = glm::distance(position, target);
    // The callback holds the state weakly, so it does nothing if the state is gone by the time the
    // roll ends.
    std::weak_ptr<State> self = Self();
    moveSeq = Tweens().CreateSequence();
    moveSeq.Append(Tweens().LookAt(h.transform(), position + direction, kTurnSeconds))
        .Append(Tweens().Move(h.transform(), target, length / h.speed).SetEase(engine::Ease::Linear))
        .AppendCallback([self] {
          if (auto st = self.lock()) static_cast<MoveState&>(*st).moveDone = true;
        });
    moveSeq.SetTarget(h.gameObject());
    return nullptr;
  }
  // A finished roll goes to AlertState before any tile test, and that state's own hazard checks
  // cover the last cell. Until then the tile below is tested each frame, as the hedgehog rolls on
  // the ground.
  StatePtr Update(Hedgehog& h) override {
    if (moveDone) return MakeRecycled<AlertState>();
    Map* m = h.map.Get();
    if (!m) return nullptr;
    const TileType t = (*m)[h.Cell()].tileType;
    if (t == TileType::NAIL_BOARD) return MakeRecycled<DieState>();
    if (t == TileType::HOLE) return MakeRecycled<FallState>(0.0f);
    return nullptr;
  }
  void Exit(Hedgehog& /*h*/) override { moveSeq.Kill(); }
  std::string name() const override { return "MoveState"; }
};

// Hazards are tested before the wait is over. After it, a leader beyond destructRadius removes the
// hedgehog with no kill tallied, one within alertRadius starts a roll, and one between them, 8
// away by default, is measured again next frame.
StatePtr Hedgehog::AlertState::Update(Hedgehog& h) {
  Cube* leader = creature::Leader();
  if (!leader) return nullptr;
  timer += engine::Time::deltaTime();
  Map* m = h.map.Get();
  if (m) {
    if (IsObstacle((*m)[h.Cell()].tileType)) return MakeRecycled<DieState>();
    if (m->IsHollowAt(h.Cell())) return MakeRecycled<FallState>(0.0f);
  }
  if (timer < h.alertDuration) return nullptr;
  const float distance = glm::distance(leader->transform().position(), h.transform().position());
  if (distance > h.destructRadius) {
    h.DestroySelf();
    return nullptr;
  }
  if (distance <= h.alertRadius) return MakeRecycled<MoveState>();
  return nullptr;
}

// Starts just the idle squash on the "anchor" child; the tally and the states wait for Start.
void Hedgehog::Init() {
  view = gameObject()->Find("anchor");
  if (engine::GameObject* v = view.Get()) {
    scaleTween = Utils::Make(Tweens().CreateSequence(), {Tweens().ScaleY(v->transform(), kIdleSquash, kIdleHalfSeconds),
                                                         Tweens().ScaleY(v->transform(), 1.0f, kIdleHalfSeconds)});
    scaleTween.SetLoops(-1, engine::LoopType::Restart);
  }
}

void Hedgehog::Start(Map* owner) {
  map = owner;
  CreatureTally::Main().Spawned("hedgehog");
  // The map must be set first, because AlertState reads the tile below as it is entered.
  fsm.Run(*this, MakeRecycled<AlertState>());
}

// Does nothing before Start, once destroyed, or while dying or drowning, so a kill is not tallied
// twice.
void Hedgehog::Die() {
  if (gone_ || !fsm.state) return;
  const std::string n = fsm.state->name();
  if (n == "DieState" || n == "FallState") return;
  fsm.ChangeState(*this, MakeRecycled<DieState>());
}

// Setting gone_ makes repeated calls harmless and stops Update. It tallies nothing: DieState
// counts the kill before calling it.
void Hedgehog::DestroySelf() {
  if (gone_) return;
  gone_ = true;
  fsm.Stop();
  engine::Destroy(gameObject());
}

// With no leader the wait and the tile checks pause, though a roll's tween is not driven from
// here.
void Hedgehog::Update() {
  if (gone_ || !creature::Leader()) return;
  fsm.Update(*this);
}

}  // namespace dapple
