/*
 * Runs the cube shop's carousel. The selected cube is not stored but derived from the scroll
 * position, so keys and snapping move the scroll, and UpdateCubeStatus then sets scales, texts and
 * buttons. The animated push builds the models and scrolls to the active cube; until built_ is
 * set, status updates, keys and snapping do nothing. Buying takes coins on a paid download and
 * goes through the store service otherwise; while the view lives, both end in OnPurchased.
 */
#include "game/ui/select_cube_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/l10n/localization.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/selectable.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/presentation/anim_lib.h"
#include "game/ui/localized_text.h"
#include "game/ui/recording_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {
namespace {

int CubeCount() { return static_cast<int>(CubeSpec::table().size()); }

void SetActive(engine::GameObject* o, bool active) {
  if (o && o->activeSelf() != active) o->SetActive(active);
}

// Nearest whole number, halves to the even one. Positions that are meant to be
// exactly halfway come out of float arithmetic a hair off, so "halfway" has a
// small tolerance.
int RoundHalfToEven(double x) {
  if (!std::isfinite(x) || std::abs(x) > 1e6) return 0;  // no layout yet; callers clamp
  const double below = std::floor(x);
  const double fraction = x - below;
  // Both 2.49995 and 2.5 count as halfway and give 2, while 3.5 gives 4; 2.6 falls through to
  // lround and gives 3.
  if (std::abs(fraction - 0.5) < 1e-4) {
    const long long b = static_cast<long long>(below);
    return static_cast<int>(b % 2 == 0 ? b : b + 1);
  }
  return static_cast<int>(std::lround(x));
}

}  // namespace

void SelectCubeUI::OnStackPush() {
  ViewServices& services = ViewServices::Main();
  paidDownload_ = services.hasTag && services.hasTag("PaidDownload");
  if (paidDownload_) {
    // The game itself was paid for: cubes cost coins, and the buy button stands where play stands.
    engine::RectTransform* buy = buyButton ? buyButton->GetComponent<engine::RectTransform>() : nullptr;
    engine::RectTransform* play = playButton ? playButton->GetComponent<engine::RectTransform>() : nullptr;
    if (buy && play) {
      buy->anchorMin = play->anchorMin;
      buy->anchorMax = play->anchorMax;
    }
    if (engine::GameObject* label = buyButton ? buyButton->Find("Text") : nullptr) {
      // The price is not a term: the label must not turn back into "Buy" when shown.
      if (LocalizedText* term = label->GetComponent<LocalizedText>()) label->scene()->Destroy(term);
      SetLabel(label->GetComponent<engine::Text>(),
               engine::Localization::Main().Format("shop_price_coins", cubePriceForGold));
    }
  }
  if (engine::ScrollView* view = scroll.Get()) {
    const engine::Ref<SelectCubeUI> self(this);
    view->onValueChanged.AddListener([self](engine::Vec2 value) {
      if (SelectCubeUI* ui = self.Get()) ui->OnScrollValueChange(value);
    });
  }
  UpdateCoin();
}

engine::Routine SelectCubeUI::OnStackPushAnimated() {
  UIManager::Inst()->ShowBackground();
  SetRecordOverlayActive(false);
  // Models and built_ must exist before SetSelectionCube below, or its status update would return
  // early.
  SetContent();
  AnimLib::FlyIn(scroll ? scroll->gameObject() : nullptr, 0.5f, {0, -600}, nullptr, engine::Ease::OutBack);
  AnimLib::FlyIn(playButton.Get(), 0.3f, {0, -200}, nullptr, engine::Ease::Linear);
  SetSelectionCube(PlayerData::Inst()->activeCubeResId.val());
  co_await engine::NextFrame();
}

engine::Routine SelectCubeUI::OnStackPopAnimated() {
  // Also stops Snap, which leaves the scroll alone while scrolling is disabled.
  if (engine::ScrollView* view = scroll.Get()) view->scrollingEnabled = false;
  engine::TweenService& tweens = engine::TweenService::Main();
  for (const engine::Ref<engine::GameObject>& cube : cubes) {
    if (engine::GameObject* o = cube.Get()) tweens.Scale(o->transform(), 0.0f, 0.3f).SetEase(engine::Ease::InBack);
  }
  AnimLib::FlyOut(playButton.Get(), 0.3f, {0, -200}, nullptr, engine::Ease::Linear);
  // Matches the 0.3 seconds of the tweens, so the backdrop goes once the cubes have shrunk.
  co_await engine::WaitSeconds(0.3f);
  SetRecordOverlayActive(true);
  UIManager::Inst()->HideBackground();
}

void SelectCubeUI::SetRecordOverlayActive(bool active) {
  if (!RecordingUI::Exists()) return;
  if (engine::GameObject* overlay = RecordingUI::Inst()->gameObject()) overlay->SetActive(active);
}

// Picks the parent for the models: the stage's "stand" child, else the stage itself, else, with no
// stage, the scrolled content. Null means there is neither stage nor content.
engine::Transform* SelectCubeUI::CubeHolder() const {
  engine::GameObject* panel = stage.Get();
  if (!panel) return content ? &content->transform() : nullptr;
  engine::GameObject* stand = panel->Find("stand");
  return stand ? &stand->transform() : &panel->transform();
}

// Moves the models on the stage to match the scrolled strip: each cube's spot there, windowPadding
// + i * unitPadding, is mapped through window space into the panel's coordinates. Without a stage
// the models are children of the content and need no such mapping.
void SelectCubeUI::PlaceCubes() {
  engine::RectTransform* strip = content.Get();
  engine::GameObject* panel = stage.Get();
  if (!strip || !panel) return;
  engine::RectTransform* panelRect = panel->GetComponent<engine::RectTransform>();
  if (!panelRect) return;
  // As wide as the view, but never wider than a sharp model texture.
  const engine::UiPlacement view = engine::RectTransform::PlacementOf(*gameObject());
  if (view.canvasScale > 0) {
    // kStagePixels is divided by the canvas scale to become canvas units: at scale 2 the cap is
    // half as many units. Differences up to 0.5 are left alone, which avoids a layout write each
    // frame.
    const float width = std::min(view.rect.width, kStagePixels / view.canvasScale);
    if (std::abs(panelRect->sizeDelta.x - width) > 0.5f) panelRect->sizeDelta.x = width;
  }
  const engine::UiPlacement from = strip->placement();
  const engine::UiPlacement to = panelRect->placement();
  const engine::Affine2D toPanel = to.toWindow.Inverse() * from.toWindow;
  // Local x counts from the panel's pivot. For a panel rect starting at 0, 800 wide with pivot
  // 0.5, pivotX is 400, so a strip point mapped to 600 gives the cube x 200.
  const float pivotX = to.rect.x + panelRect->pivot.x * to.rect.width;
  const float middle = from.rect.y + from.rect.height * 0.5f;
  for (size_t i = 0; i < cubes.size(); ++i) {
    engine::GameObject* cube = cubes[i].Get();
    if (!cube) continue;
    const engine::Vec2 at = toPanel.Apply({from.rect.x + windowPadding + static_cast<float>(i) * unitPadding, middle});
    cube->transform().SetLocalPosition({at.x - pivotX, 0, 0});
  }
}

// Builds one model per table row, in table order, so cubes[i] and CubeSpec::table()[i] describe
// the same cube; selection, scaling and the purchase animation rely on that match. Owned cubes
// bounce, the others get the grayscale shader.
void SelectCubeUI::SetContent() {
  engine::Transform* holder = CubeHolder();
  if (!holder || !content) {
    engine::Log::Warning("[SelectCubeUI] no carousel content; no cubes shown");
    return;
  }
  PlayerData* profile = PlayerData::Inst();
  const std::vector<CubeSpec>& table = CubeSpec::table();
  for (size_t i = 0; i < table.size(); ++i) {
    const CubeSpec& spec = table[i];
    engine::GameObject* model = engine::Resources::Instantiate("Cubes/" + spec.resId, holder);
    if (!model) {
      // Keep the positions of the others: the carousel addresses cubes by index.
      model = engine::GameObject::Create(spec.resId);
      model->transform().SetParent(holder, false);
    }
    if (Cube* gameplay = model->GetComponent<Cube>()) model->scene()->Destroy(gameplay);
    model->transform().SetLocalPosition({windowPadding + static_cast<float>(i) * unitPadding, 0, 0});
    model->transform().SetLocalRotation(engine::math::Euler({0, -160, 0}));
    model->transform().SetLocalScale(cubeScale);
    cubes.emplace_back(model);
    if (engine::GameObject* tile = engine::Resources::Instantiate("Floors/grass_01", &model->transform())) {
      tile->transform().SetLocalPosition({0, -0.5f, 0});
      tile->transform().SetLocalScale({1, 1, 1});
      tile->transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    }
    if (profile->HasCube(spec.resId)) StartBounce(model);
    else UseShader(model, grayscale);
  }
  if (engine::ScrollView* view = scroll.Get()) view->SetContentWidth(ContentWidth());
  else content->sizeDelta.x = ContentWidth();
  // Set before the selection below, because UpdateCubeStatus does nothing until then.
  built_ = true;
  SetSelectionIndex(0);
}

// The gaps between neighbours plus a margin at both ends: 6 cubes with unitPadding 200 and
// windowPadding 300 give 5 * 200 + 600 = 1600.
float SelectCubeUI::ContentWidth() const {
  return static_cast<float>(CubeCount() - 1) * unitPadding + 2 * windowPadding;
}

float SelectCubeUI::ScrollPosition() const {
  const engine::ScrollView* view = scroll.Get();
  return view ? view->normalizedPosition() : 0.0f;
}

// Turns a normalized position into cube steps: with a scroll range of 1000 and unitPadding 200,
// 0.5 gives 2.5, halfway between cubes 2 and 3.
float SelectCubeUI::FractionalIndex(float p) const { return p * ScrollRange() / unitPadding; }

// Selects by scrolling: index 2 with unitPadding 200 and range 1000 becomes position 0.4, and a
// range of zero or less gives 0. The direct status update also covers a missing scroll view.
void SelectCubeUI::SetSelectionIndex(int index) {
  const float range = ScrollRange();
  const float p = range > 0 ? static_cast<float>(index) * unitPadding / range : 0.0f;
  if (engine::ScrollView* view = scroll.Get()) view->SetNormalizedPosition(p);
  UpdateCubeStatus();
}

void SelectCubeUI::SetSelectionCube(const std::string& resId) {
  SetSelectionIndex(std::max(0, CubeSpec::IndexOf(resId)));
}

// Clamping covers a scroll pulled past either end. The table needs at least one row for the bounds
// to be valid.
int SelectCubeUI::SelectionIndex() const {
  const int index = RoundHalfToEven(FractionalIndex(ScrollPosition()));
  return std::clamp(index, 0, CubeCount() - 1);
}

// Swells a cube from 1 to 1.6 as it nears the selected spot. With 6 cubes, unitPadding 200 and
// range 1000, cube 2 sits at 0.4: scrolled to 0.4 it gets 1.6; at 0.5 the distance is 0.1 * 6 =
// 0.6 and the scale 1.24; at 0.6 it is back to 1.
float SelectCubeUI::indexScale(int index) const {
  const float range = ScrollRange();
  const float at = range > 0 ? static_cast<float>(index) * unitPadding / range : 0.0f;
  const float distance = std::abs(at - ScrollPosition()) * static_cast<float>(CubeCount());
  return 1 + 0.6f * (1 - std::min(1.0f, distance));
}

void SelectCubeUI::OnScrollValueChange(engine::Vec2 /*valDelta*/) { UpdateCubeStatus(); }

// Runs for each reported scroll change as well as after a selection or purchase, so repeated calls
// for the same cube are normal.
void SelectCubeUI::UpdateCubeStatus() {
  if (!built_) return;
  const int s = SelectionIndex();
  PlaceCubes();
  for (size_t i = 0; i < cubes.size(); ++i) {
    if (engine::GameObject* o = cubes[i].Get()) o->transform().SetLocalScale(cubeScale * indexScale(static_cast<int>(i)));
  }
  const CubeSpec& spec = CubeSpec::table()[static_cast<size_t>(s)];
  engine::Localization& l10n = engine::Localization::Main();
  SetLabel(cubeTitle.Get(), l10n.Get(spec.name));
  SetLabel(cubeDesc.Get(), l10n.Get(spec.desc));
  engine::FocusNavigator& focus = engine::FocusNavigator::Main();
  // Taken before the buttons change, as FollowActions needs the control that had the focus until
  // now. Focus in another scope counts as none.
  engine::Selectable* before = focus.scope() == gameObject() ? focus.focused() : nullptr;
  if (PlayerData::Inst()->HasCube(spec.resId)) {
    SetActive(playButton.Get(), true);
    SetActive(playAdButton.Get(), false);
    SetActive(buyButton.Get(), false);
  } else {
    SetActive(playButton.Get(), false);
    // A failed condition leaves its button as it is.
    if (Global::allowCubePurchase) SetActive(buyButton.Get(), true);
    ViewServices& services = ViewServices::Main();
    if (services.isRewardVideoReady && services.isRewardVideoReady(kTrialPlacement))
      SetActive(playAdButton.Get(), true);
  }
  FollowActions(before);
}

void SelectCubeUI::UpdateCoin() {
  engine::Text* label = coinText.Get();
  if (!label) return;
  if (paidDownload_) {
    SetActive(label->gameObject(), true);
    SetLabel(label, std::to_string(PlayerData::Inst()->coinCount.val()));
  } else {
    SetActive(label->gameObject(), false);
  }
}

void SelectCubeUI::Update() {
  UpdateCoin();
  // Repeated each frame, so the models also follow layout changes that report no scroll.
  if (built_) PlaceCubes();
  Snap(engine::Time::unscaledDeltaTime());
}

bool SelectCubeUI::OnMenuKey(engine::Key key) {
  // Left and right step through the cubes; the focus (Up, Down, Confirm) stays
  // with the stack's navigator. The action buttons share one row, so Down
  // steps along it (buy, then trial) where the navigator finds nothing below.
  using engine::Key;
  if (!built_) return false;
  const int s = SelectionIndex();
  if (key == Key::Left || key == Key::Right) {
    const int next = key == Key::Left ? s - 1 : s + 1;
    // At either end the selection stays, yet the key is still reported as handled.
    if (next >= 0 && next < CubeCount()) SetSelectionIndex(next);
    return true;
  }
  if (key != Key::Down) return false;
  engine::FocusNavigator& focus = engine::FocusNavigator::Main();
  const std::vector<engine::Selectable*> row = ShownActions();
  engine::Selectable* current = focus.scope() == gameObject() ? focus.focused() : nullptr;
  const auto at = std::find(row.begin(), row.end(), current);
  if (at == row.end() || row.size() < 2) return false;
  // Wraps round: with buy and trial shown, Down goes from buy to trial and from trial back to buy.
  focus.Focus(std::next(at) == row.end() ? row.front() : *std::next(at));
  return true;
}

// Order matters: FollowActions focuses the first entry and Down steps through the list as given.
// Hidden or non-interactable buttons are left out.
std::vector<engine::Selectable*> SelectCubeUI::ShownActions() const {
  std::vector<engine::Selectable*> row;
  for (const engine::Ref<engine::GameObject>& o : {playButton, buyButton, playAdButton}) {
    engine::Selectable* control = o ? o->GetComponent<engine::Selectable>() : nullptr;
    if (control && o->activeInHierarchy() && control->IsInteractable()) row.push_back(control);
  }
  return row;
}

void SelectCubeUI::FollowActions(engine::Selectable* before) {
  // Whatever the selected cube offers (play, or buy and trial) takes the
  // focus, unless the player had moved it up to the back button.
  engine::FocusNavigator& focus = engine::FocusNavigator::Main();
  const std::vector<engine::Selectable*> row = ShownActions();
  const bool hadActions = actionsShown_;
  actionsShown_ = !row.empty();
  if (row.empty() || focus.scope() != gameObject()) return;
  if (std::find(row.begin(), row.end(), before) != row.end()) return;
  // The back button is told apart by its parent, which differs from the play button's. Focus stays
  // there if the previous update had actions to offer; if it had none, the first new action takes
  // it.
  const bool wasOnBack = before && playButton && before->gameObject()->parent() != playButton->parent();
  if (wasOnBack && hadActions) return;
  focus.Focus(row.front());
}

// Eases a resting scroll onto the nearest cube. It stays out of the way while the player drags,
// while scrolling is disabled and while the strip still moves faster than kSnapSpeed.
void SelectCubeUI::Snap(float deltaSeconds) {
  engine::ScrollView* view = scroll.Get();
  if (!built_ || !view || !view->scrollingEnabled || view->isDragging()) return;
  if (std::abs(view->velocity()) > kSnapSpeed) return;
  const float range = ScrollRange();
  if (range <= 0) return;
  const float target = static_cast<float>(SelectionIndex()) * unitPadding / range;
  const float p = view->normalizedPosition();
  const float gap = target - p;
  // Gap times range is a distance in content units: with range 1000, a gap of 0.0004 is 0.4 units,
  // so the scroll lands exactly. The inner test avoids writing the same position each frame.
  if (std::abs(gap) * range < 0.5f) {
    if (gap != 0) view->SetNormalizedPosition(target);
    return;
  }
  // The cap at 1 keeps a long frame from overshooting; a factor of 0.25 on a gap of 0.08 moves by
  // 0.02.
  view->SetNormalizedPosition(p + gap * std::min(1.0f, deltaSeconds * kSnapRate));
}

void SelectCubeUI::OnBack() { UIManager::Inst()->PopView(); }

void SelectCubeUI::PlayWithSelectedCube() {
  const std::string resId = CubeSpec::table()[static_cast<size_t>(SelectionIndex())].resId;
  PlayerData::Inst()->activeCubeResId.set(resId);
  UIManager::Inst()->PopView();
  ViewServices& services = ViewServices::Main();
  if (services.changeCube) services.changeCube(resId);
}

void SelectCubeUI::PlayWithSelectedCubeAD() {
  ViewServices& services = ViewServices::Main();
  if (!services.isRewardVideoReady || !services.isRewardVideoReady(kTrialPlacement) || !services.showRewardVideo)
    return;
  const engine::Ref<SelectCubeUI> self(this);
  services.showRewardVideo(kTrialPlacement, [self](bool success) {
    if (SelectCubeUI* view = self.Get()) view->OnVideoCompletion(success);
  });
}

void SelectCubeUI::OnVideoCompletion(bool success) {
  if (!success) return;
  PlayerData* profile = PlayerData::Inst();
  const std::string active = profile->activeCubeResId.val();
  // A trial begun while on a trial cube keeps the owned cube to return to.
  if (profile->HasCube(active)) profile->cubeBeforeTrial.set(active);
  profile->trialCount.set(kTrialRuns);
  PlayWithSelectedCube();
}

void SelectCubeUI::BuySelectedCube() {
  const int index = SelectionIndex();
  BuyCube(CubeSpec::table()[static_cast<size_t>(index)].resId, index);
}

bool SelectCubeUI::BuyCube(const std::string& resId, int index) {
  if (!CubeSpec::Find(resId)) {
    engine::Log::Warning("[SelectCubeUI] '" + resId + "' is not a cube; nothing bought");
    return false;
  }
  PlayerData* profile = PlayerData::Inst();
  if (paidDownload_) {
    // The price on the button is in coins, so that is what buying takes; no money order.
    if (profile->coinCount.val() < cubePriceForGold) {
      engine::Log::Info("[SelectCubeUI] " + std::to_string(profile->coinCount.val()) + " coins are too few for '" +
                        resId + "'");
      return false;
    }
    // With 250 coins and a price of 200, 50 remain; a balance equal to the price is enough.
    profile->coinCount.set(profile->coinCount.val() - cubePriceForGold);
    OnPurchased(resId, index);
    return true;
  }
  ViewServices& services = ViewServices::Main();
  if (!services.buyCube) return false;
  const engine::Ref<SelectCubeUI> self(this);
  // A true result means the store took the order, not that the cube is owned; ownership waits for
  // a successful callback. The id and index are captured by value because the callback may outlive
  // this call.
  const bool ordered = services.buyCube(resId, [self, resId, index](bool success) {
    if (!success) return;
    // The purchase belongs to the player even when the shop has closed meanwhile.
    PlayerData::Inst()->MarkCubeOwned(resId);
    if (SelectCubeUI* view = self.Get()) view->OnPurchased(resId, index);
  });
  if (!ordered) engine::Log::Warning("[SelectCubeUI] the store took no order for '" + resId + "'");
  return ordered;
}

// Ownership is recorded first, so the status update swaps the buy button for play. An index
// without a model skips the animation alone.
void SelectCubeUI::OnPurchased(const std::string& resId, int index) {
  PlayerData::Inst()->MarkCubeOwned(resId);
  if (index >= 0 && index < static_cast<int>(cubes.size())) AnimateCubePurchase(cubes[static_cast<size_t>(index)].Get());
  UpdateCubeStatus();
}

void SelectCubeUI::AnimateCubePurchase(engine::GameObject* o) {
  if (!o) return;
  UseShader(o, diffuse);
  StartBounce(o);
}

// Stretches the "anchor" child to kBounceHeight and back, one loop lasting twice kBounceSeconds.
// The second tween ends at 1.0, so a restart does not jump for an anchor that starts there.
void SelectCubeUI::StartBounce(engine::GameObject* cube) {
  engine::GameObject* anchor = cube->Find("anchor");
  if (!anchor) return;
  engine::TweenService& tweens = engine::TweenService::Main();
  engine::SequenceHandle bounce =
      tweens.CreateSequence()
          .Append(tweens.ScaleY(anchor->transform(), kBounceHeight, kBounceSeconds).SetEase(engine::Ease::Linear))
          .Append(tweens.ScaleY(anchor->transform(), 1.0f, kBounceSeconds).SetEase(engine::Ease::Linear));
  bounce.SetLoops(-1, engine::LoopType::Restart);
  bounce.SetTarget(anchor);
}

void SelectCubeUI::UseShader(engine::GameObject* cube, const std::string& shader) {
  // Only the cube's own body: the grass tile under it keeps its colours.
  engine::GameObject* body = cube->Find("anchor");
  std::vector<engine::MeshRenderer*> renderers;
  (body ? body : cube)->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
  for (engine::MeshRenderer* renderer : renderers) {
    if (engine::Material* material = renderer->material()) renderer->SetMaterial(material->CopyWithShader(shader));
  }
}

bool SelectCubeUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnBack") OnBack();
  else if (handler == "PlayWithSelectedCube") PlayWithSelectedCube();
  else if (handler == "PlayWithSelectedCubeAD") PlayWithSelectedCubeAD();
  else if (handler == "BuySelectedCube") BuySelectedCube();
  else return false;
  return true;
}

}  // namespace dapple
