/*
 * Grants a cube as soon as the view is pushed, then runs a tapping show that only reveals what was
 * already decided. HandleClick feeds OnTap, which counts taps and raises the spin speed that
 * Update applies. The opening tap hides the box and calls PromptShare, which either hands over to
 * a share card or shows the cube here with a start button. Both ways are wired to OnClickStart,
 * which swaps this view for the loading one.
 */
#include "game/ui/gift_ui.h"

#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/selectable.h"
#include "engine/l10n/localization.h"
#include "game/core/func_runner.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/presentation/anim_lib.h"
#include "game/ui/coin_shower.h"
#include "game/ui/loading_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

void GiftUI::OnStackPush() {
  angular = kStartAngular;
  clickCount = 0;
  const std::vector<CubeSpec>& catalog = CubeSpec::table();
  // With no catalog there is nothing to draw from, so nothing is granted and the controls below
  // stay as they are.
  if (catalog.empty()) return;
  PlayerData* profile = PlayerData::Inst();
  std::vector<const CubeSpec*> missing;
  for (const CubeSpec& spec : catalog)
    if (!profile->HasCube(spec.resId)) missing.push_back(&spec);
  engine::Random& random = engine::Random::Global();
  // Cubes the player lacks come first; only when none is missing does the draw cover the whole
  // catalog, so a complete collection yields a cube already owned.
  const CubeSpec& gift = missing.empty() ? catalog[static_cast<size_t>(random.Range(0, static_cast<int>(catalog.size())))]
                                         : *missing[static_cast<size_t>(random.Range(0, static_cast<int>(missing.size())))];
  giftCubeResId = gift.resId;
  // Granted now, before the box is opened: the coins are already paid.
  profile->MarkCubeOwned(gift.resId);
  profile->activeCubeResId.set(gift.resId);
  if (engine::GameObject* button = startButton.Get()) button->SetActive(false);
  if (engine::Text* label = giftName.Get()) label->gameObject()->SetActive(false);
}

engine::Routine GiftUI::OnStackPushAnimated() {
  if (engine::GameObject* button = playButton.Get()) button->SetActive(false);
  co_await engine::NextFrame();
}

engine::Routine GiftUI::OnStackPopAnimated() {
  if (engine::GameObject* button = playButton.Get()) AnimLib::FlyOut(button, 0.2f, {0, -200}, nullptr, engine::Ease::Linear);
  // Waits exactly as long as the fly-out above, so the routine does not end while the button is
  // still moving.
  co_await engine::WaitSeconds(0.2f);
}

void GiftUI::Update() {
  const float turn = angular * engine::Time::deltaTime();
  if (engine::GameObject* box = giftBox.Get()) box->transform().Rotate({0, turn, 0});
  // The shown cube turns at the starting speed however fast the taps drove the box.
  if (engine::GameObject* cube = shownCube.Get()) cube->transform().Rotate({0, kStartAngular * engine::Time::deltaTime(), 0});
}

void GiftUI::ShowGiftCube() {
  engine::GameObject* box = giftBox.Get();
  engine::Transform* stage = box ? box->transform().parent() : nullptr;
  // The cube becomes a sibling of the box, not a child, because the box is inactive by now and
  // would hide it. An existing cube is kept, so there is one at most.
  if (!stage || shownCube.Get()) return;
  engine::GameObject* model = engine::Resources::Instantiate("Cubes/" + giftCubeResId, stage);
  if (!model) return;
  // Only a model: the gameplay component must not roll, listen or count.
  if (Cube* gameplay = model->GetComponent<Cube>()) model->scene()->Destroy(gameplay);
  model->transform().SetLocalPosition(box->transform().localPosition() + engine::Vec3(0, kShownCubeLift, 0));
  model->transform().SetLocalRotation(engine::math::Euler({-15, 180, 0}));
  shownCube = model;
}

void GiftUI::OnTap() {
  PlayViewSound(kClickSound);
  // Each tap adds 60 to the starting 30: 90, 150, 210, 270, then 330 degrees per second on the
  // fifth tap.
  angular = std::min(angular + kAngularPerTap, kMaxAngular);
  const int before = clickCount++;
  // The count before this tap must be exactly 4, so the fifth tap opens the box and later ones
  // cannot open it again.
  if (before != kTapsToOpen - 1) return;
  opened = true;
  PlayViewSound(kWoopSound);
  if (engine::ParticleSystem* burst = openPars.Get()) burst->Play();
  if (engine::GameObject* box = giftBox.Get()) {
    // Must come before the box is switched off: the lid is its child and would vanish with it.
    ThrowLid(*box);
    box->SetActive(false);
  }
  if (engine::GameObject* h = hand.Get()) h->SetActive(false);
  PromptShare();
}

void GiftUI::ThrowLid(engine::GameObject& box) {
  // The lid leaves the box as it vanishes: up, over and away in a turn.
  engine::GameObject* lid = box.Find(kLidName);
  engine::Transform* stage = box.transform().parent();
  if (!lid || !stage) return;
  lid->transform().SetParent(stage, true);
  engine::Transform& t = lid->transform();
  engine::TweenService& tweens = engine::TweenService::Main();
  // The position is read after the change of parent, so the offset is measured in the stage's
  // space.
  tweens.MoveLocal(t, t.localPosition() + engine::Vec3(0.2f, 0.6f, -0.3f), kLidSeconds).SetEase(engine::Ease::OutQuad).SetTarget(lid);
  tweens.RotateLocalEuler(t, engine::Vec3(-120, 200, 40), kLidSeconds, engine::RotateMode::FastBeyond360).SetTarget(lid);
  tweens.Scale(t, 0.0f, kLidSeconds).SetEase(engine::Ease::InQuad).SetTarget(lid);
  // Removed after the same 0.6 seconds the tweens take, when the lid has shrunk to nothing.
  engine::Destroy(lid, kLidSeconds);
}

void GiftUI::PromptShare() {
  const engine::Ref<GiftUI> self(this);
  // The share card may call back after this view is gone, hence the weak reference.
  auto back = [self] {
    if (GiftUI* view = self.Get()) view->OnClickStart();
  };
  ViewServices& services = ViewServices::Main();
  if (services.openShareCard && services.openShareCard(giftCubeResId, back)) return;
  // No share card: the gift is shown here, turning where the box was, with the way on to the next run.
  ShowGiftCube();
  if (const CubeSpec* spec = CubeSpec::Find(giftCubeResId)) {
    if (engine::Text* label = giftName.Get()) {
      label->gameObject()->SetActive(true);
      SetLabel(label, engine::Localization::Main().Format("gift_new_cube", engine::Localization::Main().Get(spec->name)));
    }
  }
  if (engine::GameObject* button = startButton.Get()) {
    button->SetActive(true);
    // The box itself had the focus; a keyboard or pad player goes on from here.
    if (engine::Selectable* control = button->GetComponent<engine::Selectable>())
      engine::FocusNavigator::Main().Focus(control);
  }
}

void GiftUI::OnClickStart() {
  // The button and the share card's callback can both arrive here; a second call must not pop
  // another view.
  if (popped()) return;
  PlayViewSound(kClickSound);
  UIManager* ui = UIManager::Inst();
  ui->PopView();
  ui->PushView<LoadingUI>(UIPushFlags::NONE);
}

bool GiftUI::HandleClick(std::string_view handler, int /*argument*/) {
  // Clicks during a transition count as handled, so they are swallowed without effect.
  if (!interactive() || popped()) return true;
  if (handler == "OnTap") OnTap();
  else if (handler == "OnClickStart") OnClickStart();
  else return false;
  return true;
}

}  // namespace dapple
