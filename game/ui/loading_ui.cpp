/*
 * Bridges two runs while showing a turning cube and animated dots. The push shows the background,
 * tries to create the cube and starts the routine that does the real work through optional service
 * hooks. Update only animates, and popping the view hides the background again.
 */
#include "game/ui/loading_ui.h"

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

std::set<std::string>& LoadingUI::missingCubes() {
  // Shared by all loading views, so a failed template is remembered for the rest of the program.
  static std::set<std::string> missing;
  return missing;
}

void LoadingUI::OnStackPush() {
  UIManager::Inst()->ShowBackground();
  CreateDisplayCube();
  engine::RoutineScheduler::Main().Start(TransitionToNewGame(), this, "loading");
}

void LoadingUI::OnStackPop() { UIManager::Inst()->HideBackground(); }

void LoadingUI::CreateDisplayCube() {
  const std::vector<CubeSpec>& catalog = CubeSpec::table();
  if (catalog.empty()) return;
  const CubeSpec& spec = catalog[engine::Random::Global().Range(0, static_cast<int>(catalog.size()))];
  if (missingCubes().count(spec.resId)) return;
  engine::GameObject* parent = center.Get();
  engine::GameObject* model =
      engine::Resources::Instantiate("Cubes/" + spec.resId, parent ? &parent->transform() : &transform());
  if (!model) {
    // Resources has named the path once; later loadings just show no cube.
    missingCubes().insert(spec.resId);
    return;
  }
  // Only a model: the gameplay component must not roll, listen or count.
  if (Cube* gameplay = model->GetComponent<Cube>()) model->scene()->Destroy(gameplay);
  engine::Transform& t = model->transform();
  t.SetLocalPosition({0, 0, 0});
  // The half turn is combined with the template's own rotation instead of replacing it; the scale
  // below is multiplied likewise.
  t.SetLocalRotation(engine::math::Euler({0, 180, 0}) * t.localRotation());
  t.SetLocalScale(t.localScale() * kDisplayCubeScale);
  cube = model;
}

engine::Routine LoadingUI::TransitionToNewGame() {
  ViewServices& services = ViewServices::Main();
  if (services.cleanUpGameState) services.cleanUpGameState();
  co_await engine::WaitSeconds(kCleanUpPauseSeconds);
  if (services.releaseMemory) services.releaseMemory();
  co_await engine::WaitSeconds(kCleanUpPauseSeconds);
  if (services.warmMapPools) co_await services.warmMapPools();
  // Popped before the new run is prepared: PopView names no view, so one pushed by the new run
  // could be removed instead.
  UIManager::Inst()->PopView();
  if (services.prepareGameSession) services.prepareGameSession(PlayerData::Inst()->activeCubeResId.val());
}

// Each count lasts a third of a unit: 0 gives 1 dot, 0.2 gives 2, 0.5 gives 3 and 0.9 gives 1
// again. The time must not be negative, or the result can fall below 1.
int LoadingUI::DotCount(float t) { return static_cast<int>(std::ceil(t * 3.0f)) % 3 + 1; }

void LoadingUI::Update() {
  const float dt = engine::Time::deltaTime();
  time += dt * kDotsTimeScale;
  const std::string dots(static_cast<size_t>(DotCount(time)), '.');
  SetLabel(loadingText.Get(), engine::Localization::Main().Format("loading_dots", dots));
  if (engine::GameObject* model = cube.Get()) model->transform().Rotate({0, kDisplayCubeTurnDegreesPerSecond * dt, 0});
}

}  // namespace dapple
