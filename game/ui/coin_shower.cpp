/*
 * Plays view sounds through a replaceable service and runs the coin shower as a routine that adds
 * up game time until its length is reached.
 */
#include "game/ui/coin_shower.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "game/presentation/anim_lib.h"
#include "game/ui/view_services.h"

namespace dapple {

void PlayViewSound(const char* name) {
  ViewServices& services = ViewServices::Main();
  if (services.playSound) services.playSound(name);
}

// Tested from the largest pack down, so 999 coins fall through to 1 second.
float CoinShowerSeconds(int coins) {
  if (coins >= 2000) return 3.0f;
  if (coins >= 1000) return 2.0f;
  if (coins >= 500) return 1.0f;
  return 0.5f;
}

engine::Routine CoinShower(float seconds) {
  float elapsed = 0;
  while (elapsed < seconds) {
    if (engine::Camera* camera = engine::Renderer::Main().MainCamera()) {
      engine::Random& random = engine::Random::Global();
      const engine::Transform& t = camera->transform();
      const float r = static_cast<float>(random.Range(-3, 3));  // whole numbers -3 to 2
      const float v = random.Range(-6.0f, 6.0f);
      AnimLib::CreateCoin(t.position() + t.forward() * 4.0f + t.right() * r + t.up() * v, {0, 360}, {3, 6});
    }
    PlayViewSound(kPickupSound);
    const float dt = engine::Time::deltaTime();
    elapsed += dt;
    // While game time stands still dt is 0 and elapsed does not grow, so the routine waits a frame
    // at a time and finishes only once time moves again.
    if (dt > 0) co_await engine::WaitSeconds(dt);
    else co_await engine::NextFrame();
  }
}

}  // namespace dapple
