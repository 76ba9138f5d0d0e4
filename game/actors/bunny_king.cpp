// BunnyKing: waits, leaps, flattens and sinks.
#include "game/actors/bunny_king.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/creature_common.h"
#include "game/core/recycled.h"
#include "game/cubes/cube.h"
#include "game/cubes/game_camera.h"
#include "game/map/find_singleton.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;
using State = FSM<BunnyKing>::State;
using StatePtr = FSM<BunnyKing>::StatePtr;

namespace {
// Made once at start-up: built from the literal at each landing, a path this
// long would reach the heap.
const std::string kHeavyFallPath = BunnyKing::kHeavyFallSound;
engine::TweenService& Tweens() { return engine::TweenService::Main(); }
}  // namespace

// The last state: it has no Update of its own and leads to no other. The kill is counted on entry,
// before the sinking starts, and the end of the tween removes the king. The Ref covers a king
// destroyed earlier by other means.
class BunnyKing::FallState : public State {
 public:
  explicit FallState(float d) : delay(d) {}
  float delay;
  StatePtr Enter(BunnyKing& king) override {
    creature::PlayEffect(ResKeeper::Inst()->WaterParticle, king.transform().position());
    CreatureTally::Main().Killed("bunny_king");
    const engine::Ref<BunnyKing> self(&king);
    Tweens().MoveY(king.transform(), kSinkHeight, kSinkSeconds).SetDelay(delay).OnComplete([self] {
      if (BunnyKing* k = self.Get()) k->DestroySelf();
    });
    return nullptr;
  }
  std::string name() const override { return "FallState"; }
};

// The pause between leaps. Entering it also brings down an unstable floor under the king, so each
// landing that does not end in a fall tests the cell he stands on.
class BunnyKing::AlertState : public State {
 public:
  float timer = 0;
  StatePtr Enter(BunnyKing& king) override {
    timer = 0;
    Map* m = king.map.Get();
    if (m && (*m)[king.Cell()].tileType == TileType::UNSTABLE_FLOOR) m->FallUnstableFloor(king.Cell());
    return nullptr;
  }
  // Defined after MoveState, because it creates one and needs the complete type.
  StatePtr Update(BunnyKing& king) override;
  std::string name() const override { return "AlertState"; }
};

// One leap. Enter picks the target and starts the tweens, the jump's callback sets jumpDone, and
// the next Update deals with the tiles and chooses the following state.
class BunnyKing::MoveState : public State {
 public:
  bool jumpDone = false;
  uint32_t leap = 0;
  StatePtr Enter(BunnyKing& king) override {
    // After the fifth leap this leads straight back to AlertState, so the king stays put until the
    // leader is more than destructRadius away.
    if (king.moveCount >= kMaxLeaps) return MakeRecycled<AlertState>();
    Cube* leader = creature::Leader();
    if (!leader) return MakeRecycled<AlertState>();
    ++king.moveCount;
    jumpDone = false;
    engine::Random& random = engine::Random::Global();
    const int dx = random.Range(-2, 2);
    const int dz = random.Range(1, 3);
    // The target is fixed at take-off from the leader's position then, at ground height; it does
    // not follow the leader during the jump.
    const Vec3 target =
        Utils::withY(leader->transform().position() + Vec3(static_cast<float>(dx), 0, static_cast<float>(dz)), 0.0f);
    king.SetColliderEnabled(true);
    // Aiming at a point of the king's own height turns him without tilting. The turn takes 0.5
    // seconds and runs alongside the 1.2 second jump.
    Tweens().LookAt(king.transform(), Utils::withY(target, king.transform().position().y), kTurnSeconds);
    // The landing counts only if this very leap is still the one running. A
    // ticket, not a weak pointer to the state, keeps the callback small
    // enough for the function to hold in place.
    leap = ++king.leapTicket;
    BunnyKing* owner = &king;
    const uint32_t ticket = leap;
    Tweens()
        .Jump(king.transform(), target, kJumpHeight, 1, kJumpSeconds)
        .SetEase(engine::Ease::InCubic)
        .OnComplete([owner, ticket] {
          auto* running = dynamic_cast<MoveState*>(owner->fsm.state.get());
          if (!running || running->leap != ticket) return;
          // The callback cannot return a state, so it leaves this flag for Update to act on.
          running->jumpDone = true;
          owner->Landed();
        });
    return nullptr;
  }
  StatePtr Update(BunnyKing& king) override {
    if (!jumpDone) return nullptr;
    Map* m = king.map.Get();
    if (!m) return MakeRecycled<AlertState>();
    const IntVec2 c = king.Cell();
    // Looks at the 3 by 3 block around the landing cell. A single cell that is not hollow is
    // enough to hold the king. Each cell is tested for hollowness before its tree is cut or its
    // nail board crushed.
    bool allHollow = true;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const IntVec2 p = c + IntVec2(dx, dy);
        if (!m->IsHollowAt(p)) allHollow = false;
        const TileType t = (*m)[p].tileType;
        if (t == TileType::TREE) {
          m->CutTree(p);
        } else if (t == TileType::NAIL_BOARD) {
          m->CrushNail(p);
        }
      }
    }
    if (allHollow) return MakeRecycled<FallState>(0.0f);
    return MakeRecycled<AlertState>();
  }
  std::string name() const override { return "MoveState"; }
};

StatePtr BunnyKing::AlertState::Update(BunnyKing& king) {
  Cube* leader = creature::Leader();
  if (!leader) return nullptr;
  timer += engine::Time::deltaTime();
  // The timer is not reset once it has run out, so from then on the distance is checked on every
  // update.
  if (timer < king.alertDuration) return nullptr;
  const float distance = glm::distance(leader->transform().position(), king.transform().position());
  // With the default radii, a leader 21 units away removes the king, 15 keeps him waiting and 9
  // makes him leap. Leaving this way counts no kill.
  if (distance > king.destructRadius) {
    king.DestroySelf();
    // DestroySelf stops the machine that is running this call, so nothing of the state is touched
    // afterwards.
    return nullptr;
  }
  if (distance <= king.alertRadius) return MakeRecycled<MoveState>();
  return nullptr;
}

void BunnyKing::Init(Map* owner) {
  map = owner;
  view = gameObject()->Find("anchor");
  if (engine::GameObject* v = view.Get()) {
    // The endless squash, 0.7 seconds a cycle, scales the "anchor" child, which keeps it apart
    // from the tweens that move and turn the king's root. Without that child he simply has no idle
    // motion.
    Utils::Make(Tweens().CreateSequence(), {Tweens().ScaleY(v->transform(), kIdleSquash, kIdleHalfSeconds),
                                            Tweens().ScaleY(v->transform(), 1.0f, kIdleHalfSeconds)})
        .SetLoops(-1, engine::LoopType::Restart);
  }
  CreatureTally::Main().Spawned("bunny_king");
}

// Init runs no state; the machine starts here with the first AlertState.
void BunnyKing::StartWithAlert() { fsm.Run(*this, MakeRecycled<AlertState>()); }

void BunnyKing::Landed() {
  SetColliderEnabled(true);
  if (GameCamera* camera = FindSingleton<GameCamera>()) camera->Shake();
  creature::PlayClip(creature::Clip(kHeavyFallPath));
}

void BunnyKing::SetColliderEnabled(bool on) {
  if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(on);
}

// The flag makes repeated calls harmless and also keeps Update from running the machine again.
void BunnyKing::DestroySelf() {
  if (gone_) return;
  gone_ = true;
  fsm.Stop();
  engine::Destroy(gameObject());
}

void BunnyKing::Update() {
  // Without a usable leader the states stand still, but tweens are not paused here: a jump under
  // way can still land, and its jumpDone waits for the next update.
  if (gone_ || !creature::Leader()) return;
  fsm.Update(*this);
}

}  // namespace dapple
