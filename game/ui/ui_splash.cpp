/*
 * Runs the splash as one routine that ends by loading the game scene. Start hides both panels and
 * launches ShowSplash, which asks ChannelHasTag whether to show them and awaits FadeOut after
 * each. A missing panel skips just its own step, so the scene load is still reached.
 */
#include "game/ui/ui_splash.h"

#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "game/ui/view_services.h"

namespace dapple {

// An unset hasTag service means no tags. The static flag is shared by both catch blocks, so
// repeated failures log one error.
bool UISplash::ChannelHasTag(const std::string& tag) {
  static bool reported = false;
  ViewServices& services = ViewServices::Main();
  if (!services.hasTag) return false;
  try {
    return services.hasTag(tag);
  } catch (const std::exception& e) {
    if (!reported) engine::Log::Error(std::string("[UISplash] channel configuration unreadable, going on without tags: ") + e.what());
    reported = true;
  } catch (...) {
    if (!reported) engine::Log::Error("[UISplash] channel configuration unreadable, going on without tags");
    reported = true;
  }
  return false;
}

void UISplash::Start() {
  if (engine::GameObject* panel = healthyGame.Get()) panel->SetActive(false);
  if (engine::GameObject* panel = version.Get()) panel->SetActive(false);
  engine::RoutineScheduler::Main().Start(ShowSplash(), this, "splash");
}

// The panel is looked up again after every wait, since it may be destroyed while the routine
// sleeps. Alpha falls by elapsed seconds, so the fade lasts about one second: frames of 0.25 s
// give 0.75, 0.5, 0.25 and 0.
engine::Routine UISplash::FadeOut(engine::Ref<engine::GameObject> panel) {
  float alpha = 1;
  while (alpha > 0) {
    alpha -= engine::Time::deltaTime();
    engine::GameObject* o = panel.Get();
    if (!o) co_return;
    std::vector<engine::Text*> labels;
    o->GetComponentsInChildren<engine::Text>(labels, true);
    // The last step can overshoot, say from 0.01 to -0.006, so the written alpha is clamped to 0.
    for (engine::Text* label : labels) label->color.a = alpha > 0 ? alpha : 0;
    co_await engine::NextFrame();
  }
  if (engine::GameObject* o = panel.Get()) o->SetActive(false);
}

engine::Routine UISplash::ShowSplash() {
  if (ChannelHasTag(kHealthyGameTag)) {
    if (engine::GameObject* panel = healthyGame.Get()) {
      panel->SetActive(true);
      co_await engine::WaitSeconds(kPanelSeconds);
      co_await FadeOut(healthyGame);
    }
    if (engine::GameObject* panel = version.Get()) {
      panel->SetActive(true);
      if (auto* label = panel->GetComponentInChildren<engine::Text>(true))
        label->SetText(engine::Localization::Main().Format("splash_version", kVersion));
      co_await engine::WaitSeconds(kPanelSeconds);
      co_await FadeOut(version);
    }
  }
  engine::Scene* scene = gameObject()->scene();
  // No wait lies between this and LoadScene, so the routine cannot be left suspended on an
  // inactive object before the load.
  gameObject()->SetActive(false);
  if (scene) scene->LoadScene(kGameScene);
}

}  // namespace dapple
