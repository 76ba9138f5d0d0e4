// Snake: choosing a cell, crawling, the eyes, sinking and dying.
#include "game/actors/snake.h"

#include "engine/physics/collider.h"
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/bullet_straight.h"
#include "game/actors/creature_common.h"
#include "game/core/recycled.h"
#include "game/cubes/cube.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec3;
using State = FSM<Snake>::State;
using StatePtr = FSM<Snake>::StatePtr;

namespace {

engine::TweenService& Tweens() { return engine::TweenService::Main(); }

bool BlocksSnake(TileType t) {
  switch (t) {
    case TileType::TREE:
    case TileType::TRUNK:
    case TileType::NAIL_BOARD:
    case TileType::HOLE:
    case TileType::CHEST:
    case TileType::SHOOTER_FLOWER: return true;
    default: return false;
  }
}

}  // namespace

class Snake::FallState : public State {
 public:
  explicit FallState(float d) : delay(d) {}
  float delay;
  StatePtr Enter(Snake& snake) override {
    snake.MarkDead();
    CreatureTally::Main().Killed("snake");
    if (engine::GameObject* t = snake.tail.Get()) {
      Tweens().MoveY(t->transform(), kSinkHeight, kSinkSeconds).SetDelay(delay);
    }
    // One handle only: the callback then fits the function's own storage (no heap).
    const engine::Ref<Snake> self(&snake);
    Tweens().MoveY(snake.transform(), kSinkHeight, kSinkSeconds).SetDelay(delay).OnComplete([self] {
      if (Snake* s = self.Get()) s->DestroyWithTail();
    });
    return nullptr;
  }
};

class Snake::DieState : public State {
 public:
  StatePtr Enter(Snake& snake) override {
    snake.MarkDead();
    creature::PlayEffect(ResKeeper::Inst()->BeeDeathParticle, Utils::withY(snake.transform().position(), kEffectHeight));
    CreatureTally::Main().Killed("snake");
    snake.DestroyWithTail();
    return nullptr;
  }
};

class Snake::AlertState : public State {
 public:
  // Forward, back, right, left: the order breaks ties.
  static constexpr std::array<Vec3, 4> dirPool{Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(-1, 0, 0)};
  StatePtr Update(Snake& snake) override;
};

class Snake::MoveState : public State {
 public:
  MoveState(Snake& snake, const Vec3& dir) : moveDir(dir) {
    if (engine::GameObject* t = snake.tail.Get()) t->transform().SetRotation(engine::math::LookRotation(dir));
  }
  bool done = false;
  Vec3 moveDir;
  StatePtr Enter(Snake& snake) override {
    done = false;
    engine::Transform& h = snake.headTransform();
    const Vec3 to = h.position() + moveDir;
    // The snake's checked handle, not a weak_ptr to this state: it fits the
    // callback's own storage, so a move costs no allocation. A snake leaves
    // this state only when the move is done or the snake dies, so the move
    // state running at the end is this one.
    const engine::Ref<Snake> owner(&snake);
    auto seq = Tweens().CreateSequence();
    seq.Append(Tweens().LookAt(h, to, kTurnSeconds)).Append(Tweens().Move(h, to, kCrawlSeconds));
    if (engine::GameObject* t = snake.tail.Get()) {
      seq.Append(Tweens().Move(t->transform(), to - kTailGap * moveDir, kTailSeconds));
    } else {
      seq.AppendInterval(kTailSeconds);
    }
    seq.AppendCallback([owner] {
      Snake* s = owner.Get();
      if (auto* move = s ? dynamic_cast<MoveState*>(s->fsm.state.get()) : nullptr) move->done = true;
    });
    seq.SetTarget(snake.gameObject());
    return nullptr;
  }
  StatePtr Update(Snake& snake) override {
    if (done) return MakeRecycled<AlertState>();
    Map* m = snake.map.Get();
    if (!m) return nullptr;
    const TileType t = (*m)[snake.Cell()].tileType;
    if (t == TileType::NAIL_BOARD) return MakeRecycled<DieState>();
    if (t == TileType::HOLE) return MakeRecycled<FallState>(0.0f);
    return nullptr;
  }
};

StatePtr Snake::AlertState::Update(Snake& snake) {
  Cube* leader = creature::Leader();
  if (!leader) return nullptr;
  Map* m = snake.map.Get();
  const Vec3 position = snake.transform().position();
  const Vec3 target = leader->transform().position();
  if (m && glm::distance(target, position) < snake.alertRadius) {
    const Vec3* best = nullptr;
    float bestDistance = 0;
    for (const Vec3& dir : dirPool) {
      const Vec3 c = position + dir;
      if (BlocksSnake((*m)[RoundToInt(c)].tileType)) continue;
      const float d = glm::distance(c, target);
      if (!best || d < bestDistance) {
        best = &dir;
        bestDistance = d;
      }
    }
    if (best) return MakeRecycled<MoveState>(snake, *best);
  }
  if (!m) return nullptr;
  const TileType t = (*m)[snake.Cell()].tileType;
  if (t == TileType::NAIL_BOARD) return MakeRecycled<DieState>();
  if (t == TileType::HOLE) return MakeRecycled<FallState>(0.0f);
  return nullptr;
}

engine::Transform& Snake::headTransform() const {
  engine::GameObject* h = head.Get();
  return h ? h->transform() : transform();
}

void Snake::Init(Map* owner) {
  map = owner;
  if (!tail.Get()) tail = gameObject()->Find("snake_tail");
  if (!eyes[0].Get()) eyes[0] = gameObject()->Find("eye_left");
  if (!eyes[1].Get()) eyes[1] = gameObject()->Find("eye_right");
  fsm.Run(*this, MakeRecycled<AlertState>());
  for (size_t i = 0; i < eyes.size(); ++i) {
    if (engine::GameObject* e = eyes[i].Get()) eyesRef[i] = e->transform().localPosition();
  }
  CreatureTally::Main().Spawned("snake");
}

void Snake::MoveEyes(const Vec3& leaderPosition) {
  engine::GameObject* first = eyes[0].Get();
  if (!first || !first->transform().parent()) return;
  const Vec3 local = first->transform().parent()->InverseTransformPoint(leaderPosition);
  // While the snake grows from zero scale its frame has no inverse.
  if (!std::isfinite(local.x) || !std::isfinite(local.z)) return;
  for (size_t i = 0; i < eyes.size(); ++i) {
    engine::GameObject* e = eyes[i].Get();
    if (!e) continue;
    Vec3 v = local - eyesRef[i];
    v.y = 0;
    const float length = glm::length(v);
    if (length > 1e-6f) v /= length;
    e->transform().SetLocalPosition(eyesRef[i] + kEyeShift * v);
  }
}

void Snake::Update() {
  if (dead_) return;
  fsm.Update(*this);
  if (dead_) return;
  Cube* leader = creature::Leader();
  if (!leader) return;
  // Left behind the group, off the shown map: nothing will ever sink it there.
  if (transform().position().z < leader->transform().position().z - kBehindRows) {
    dead_ = true;
    DestroyWithTail();
    return;
  }
  MoveEyes(leader->transform().position());
}

void Snake::Die() {
  // A second death (two contacts in one frame, a scream after a hit) does nothing.
  if (dead_) return;
  fsm.ChangeState(*this, MakeRecycled<DieState>());
}

void Snake::DestroyWithTail() {
  if (engine::GameObject* t = tail.Get()) engine::Destroy(t);
  engine::Destroy(gameObject());
}

void Snake::OnDestroy() {
  // The tail lives beside the snake under the map; it never outlives it.
  if (engine::GameObject* t = tail.Get(); t && !t->destroyRequested()) engine::Destroy(t);
}

void Snake::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* o = other.gameObject();
  const Actor* actor = o ? o->GetComponent<Actor>() : nullptr;
  if (!actor) return;
  switch (actor->actorType) {
    case ActorType::Bee:
    case ActorType::Snake:
    case ActorType::Scorpion:
    case ActorType::Frog:
    case ActorType::ShooterFlower:
    case ActorType::BunnyKing:
      Die();
      break;
    case ActorType::BulletStraight:
      if (const auto* bullet = o->GetComponent<BulletStraight>(); bullet && bullet->IsOnLayer(BulletStraight::kPlayerLayer))
        Die();
      break;
    default:
      break;
  }
}

}  // namespace dapple
