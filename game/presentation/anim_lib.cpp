// AnimLib: the shared fire-and-forget animations (coins, start arrow, bar wave, interface moves).
#include "game/presentation/anim_lib.h"

#include <algorithm>
#include <memory>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/rect_transform.h"
#include "game/core/func_runner.h"
#include "game/map/map_pool_manager.h"
#include "game/map/res_keeper.h"
#include "game/presentation/utils.h"

namespace dapple {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kCoinFlightSeconds = 0.6f;   // in the air before it bursts
constexpr float kCoinBackstopSeconds = 5.0f;  // gone by then whatever happens

}  // namespace

engine::GameObject* AnimLib::CreateCoin(const Vec3& position, const Vec2& angleRange, const Vec2& distRange) {
  // Coins come by the dozen (every flower, chest and reward): they come from
  // a pool and go back to it, instead of being built and destroyed each time.
  MapPoolManager* pools = MapPoolManager::Inst();
  engine::GameObject* coin = pools->GetPooled(kCoinPath);
  if (!coin) return nullptr;
  // It flies as a scene root, as a freshly built one would, and its look,
  // hidden at its last burst, shows again.
  coin->transform().SetParent(nullptr, true);
  if (auto* renderer = coin->GetComponentInChildren<engine::MeshRenderer>()) renderer->SetEnabled(true);
  coin->transform().SetPosition(position);
  engine::Random& random = engine::Random::Global();
  if (auto* body = coin->GetComponent<engine::Rigidbody>()) {
    body->detectCollisions = false;
    coin->transform().SetRotation(engine::math::AngleAxis(random.Range(0.0f, 360.0f), engine::math::kUp));
    const Vec3 d = Utils::RandomPlanarDir(angleRange.x, angleRange.y);
    const float s = random.Range(distRange.x, distRange.y);
    body->velocity = Vec3(d.x * s, random.Range(6.0f, 8.0f), d.z * s);
    body->angularVelocity = Vec3(random.Range(10.0f, 14.0f) * Utils::RandomSign(), random.Range(10.0f, 14.0f) * Utils::RandomSign(),
                                 random.Range(10.0f, 14.0f) * Utils::RandomSign());
  }
  // The burst may sit on a child of the coin.
  auto* particles = coin->GetComponentInChildren<engine::ParticleSystem>(true);
  const float burst = particles ? particles->startLifetime + particles->duration : 0.0f;
  const engine::Ref<engine::GameObject> ref(coin);
  FuncRunner::Inst()->Run(kCoinFlightSeconds, [ref] {
    engine::GameObject* c = ref.Get();
    // Gone, or back in its pool already (a coin is handed out again only
    // after its backstop, long after this flight).
    if (!c || c->destroyRequested() || !c->activeSelf()) return;
    if (auto* renderer = c->GetComponentInChildren<engine::MeshRenderer>()) renderer->SetEnabled(false);
    float life = 0.0f;
    if (auto* system = c->GetComponentInChildren<engine::ParticleSystem>(true)) {
      system->Play();
      life = system->startLifetime + system->duration;
    }
    MapPoolManager::Inst()->ReturnEffectIn(c, life);
  });
  // The end of a run stops every deferred call, this one too; the coin's own
  // timer then returns it. It never cuts a burst short; the burst's own
  // return, when it comes, is sooner and replaces this one.
  pools->ReturnEffectIn(coin, std::max(kCoinBackstopSeconds, kCoinFlightSeconds + burst));
  return coin;
}

engine::GameObject* AnimLib::CreateStartArrow(engine::Transform* parent, const Vec3& position) {
  engine::GameObject* arrow = engine::Resources::Instantiate("Floors/arrow");
  if (!arrow) return nullptr;
  if (parent) arrow->transform().SetParent(parent, true);
  arrow->transform().SetPosition(position);
  arrow->transform().SetLocalScale(arrow->transform().localScale() * 2.0f);
  auto& tweens = engine::TweenService::Main();
  engine::Transform& t = arrow->transform();
  const engine::Ref<engine::GameObject> ref(arrow);
  tweens.CreateSequence()
      .Append(tweens.Scale(t, 1.6f, 0.5f))
      .Append(tweens.Scale(t, 2.0f, 0.5f))
      .Append(tweens.Scale(t, 1.6f, 0.5f))
      .Append(tweens.Scale(t, 2.2f, 0.5f))
      .Append(tweens.Scale(t, 0.0f, 0.5f))
      .SetTarget(arrow)
      .OnComplete([ref] { engine::Destroy(ref.Get()); });
  return arrow;
}

engine::GameObject* AnimLib::CreateCubicWave(engine::Transform* /*parent*/, const Vec3& position) {
  const std::string& path = ResKeeper::Inst()->BarWave;
  engine::GameObject* wave = engine::Resources::Instantiate(path.empty() ? std::string("Effects/BarWave") : path, position,
                                                             engine::math::Identity());
  if (!wave) return nullptr;
  if (auto* barWave = wave->GetComponent<BarWave>()) barWave->Animate();
  return wave;
}

void BarWave::Awake() {
  if (!bars.empty()) return;
  for (engine::GameObject* child : gameObject()->children()) bars.emplace_back(child);
}

void BarWave::Animate() {
  auto& tweens = engine::TweenService::Main();
  // The wave goes with its last bar: an empty wave left behind on every death
  // or continue would pile up over a long run.
  auto barsLeft = std::make_shared<int>(0);
  const engine::Ref<engine::GameObject> wave(gameObject());
  for (const auto& ref : bars) {
    engine::GameObject* bar = ref.Get();
    if (!bar) continue;
    ++*barsLeft;
    engine::Transform& t = bar->transform();
    tweens.ScaleX(t, 50.0f, 1.0f).SetEase(engine::Ease::Linear);
    const engine::Ref<engine::GameObject> barRef(bar);
    tweens.Move(t, t.position() + 25.0f * t.forward(), 1.0f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([barRef, barsLeft, wave] {
          engine::Destroy(barRef.Get());
          if (--*barsLeft == 0) engine::Destroy(wave.Get());
        });
  }
  if (*barsLeft == 0) engine::Destroy(gameObject());
}

static void FlyBy(engine::GameObject* o, float duration, const Vec2& from, const Vec2& to, std::function<void()> done,
                  engine::Ease ease) {
  auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) {
    if (done) FuncRunner::Inst()->Run(duration, std::move(done));
    return;
  }
  rect->anchoredPosition = from;
  const engine::Ref<engine::RectTransform> r(rect);
  auto handle = engine::TweenService::Main().To(
      o, [r] { return r ? Vec3(r->anchoredPosition, 0) : Vec3(0); },
      [r](const Vec3& v) {
        if (r) r->anchoredPosition = Vec2(v.x, v.y);
      },
      Vec3(to, 0), duration);
  handle.SetEase(ease);
  if (done) handle.OnComplete(std::move(done));
}

void AnimLib::FlyIn(engine::GameObject* o, float duration, const Vec2& deltaVec, std::function<void()> done,
                    engine::Ease ease) {
  auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
  const Vec2 p = rect ? rect->anchoredPosition : Vec2(0);
  FlyBy(o, duration, p + deltaVec, p, std::move(done), ease);
}

void AnimLib::FlyOut(engine::GameObject* o, float duration, const Vec2& deltaVec, std::function<void()> done,
                     engine::Ease ease) {
  auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
  const Vec2 p = rect ? rect->anchoredPosition : Vec2(0);
  FlyBy(o, duration, p, p + deltaVec, std::move(done), ease);
}

void AnimLib::ScaleIn(engine::Transform& t, float duration, engine::Ease ease) {
  const Vec3 s = t.localScale();
  t.SetLocalScale(Vec3(0));
  engine::TweenService::Main().Scale(t, s, duration).SetEase(ease);
}

}  // namespace dapple
