/*
 * Keeps the counters of a run in step with its events and offers the controls for steering and
 * pausing. Init supplies the session and the first values, and the push animation then subscribes
 * to the event bus, whose handlers change score, coins and glow or start a key's flight to its
 * counter. The score multiplier is kept here in scoreFactor and also selects the glow and the
 * music pitch. Button presses arrive by name in HandleClick, to which SteeringButton forwards its
 * press and release, and go on to the cube controller if there is one.
 */
#include "game/ui/in_game_ui.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/app_services.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_event_manager.h"
#include "game/cubes/cube_controller.h"
#include "game/data/player_data.h"
#include "game/map/map_pool_manager.h"
#include "game/map/res_keeper.h"
#include "game/presentation/anim_lib.h"
#include "game/presentation/audio_manager.h"
#include "game/session/game_session.h"
#include "game/ui/pause_ui.h"
#include "game/ui/ui_manager.h"

namespace dapple {

namespace {
// The template switches this many glow slots off when a run starts.
constexpr int kInitialEffectSlots = 3;

void SetMusicPitch(float pitch) { AudioManager::Inst()->SetMusicPitch(pitch); }
}  // namespace

void InGameUI::Awake() {
  // A pause while the game is in the background: only while the HUD is the view shown.
  pauseListener_ = -1;
}

void InGameUI::OnEnable() {
  const engine::Ref<InGameUI> self(this);
  // The service outlives a single enable, so the callback holds the view weakly and checks its
  // state again when called.
  pauseListener_ = engine::AppServices::Main().AddPauseListener([self](bool inBackground) {
    InGameUI* v = self.Get();
    // A game already paused in place is left alone: OnClickPause would read the time scale of 0
    // and hand that to the dialog as the speed to return to.
    if (v && inBackground && v->isActiveAndEnabled() && !v->paused) v->OnClickPause();
  });
}

void InGameUI::OnDisable() {
  // An id of -1 means nothing is registered. Resetting it below keeps a second disable from
  // removing the same listener twice.
  if (pauseListener_ >= 0) engine::AppServices::Main().RemoveListener(pauseListener_);
  pauseListener_ = -1;
}

void InGameUI::Init(std::shared_ptr<GameSession> runSession) {
  // The session is stored first because the score and key counters read it; without a session they
  // show 0.
  session = std::move(runSession);
  UpdateCoin();
  UpdateScore();
  UpdateKeyCount();
  for (int i = 0; i < kInitialEffectSlots; ++i) SetFontEffectEnabled(i, false);
  // Only the hidden case is handled, so with controls switched on the buttons keep the state they
  // already have.
  if (PlayerData::Inst()->showControl.val() == 0) SetSideButtonsActive(false);
}

engine::Routine InGameUI::OnStackPushAnimated() {
  SetScoreEffect(1);
  // The loop goes over the labels themselves, so one that is not set up is skipped and the others
  // still fly in.
  for (engine::Text* label : {scoreText.Get(), coinText.Get(), keyText.Get()}) {
    if (label) AnimLib::FlyIn(label->gameObject(), kLabelFlyInSeconds, {0, kLabelFlyInOffset}, nullptr, engine::Ease::Linear);
  }
  // Runs once per push; calling it again would add further handlers unless the bus filters them,
  // and coins or points could then count twice.
  Subscribe();
  co_await engine::NextFrame();
}

void InGameUI::Subscribe() {
  // The bus is cleared when the next run is prepared, so nothing unsubscribes;
  // the weak reference covers a view destroyed before that.
  GameEventManager* bus = GameEventManager::Inst();
  const engine::Ref<InGameUI> self(this);
  bus->Subscribe(GE::ChangeCoin, {this, "AddCoin", [self](const EventArgs* a) {
                                    // An event without arguments adds 0 coins, which leaves the
                                    // total alone but still refreshes the label.
                                    if (InGameUI* v = self.Get()) v->AddCoin(a ? a->Get<int>("deltaCount") : 0);
                                  }});
  bus->Subscribe(GE::AddScore, {this, "AddScore", [self](const EventArgs*) {
                                  // Each event is worth one point before the multiplier, which
                                  // AddScore applies.
                                  if (InGameUI* v = self.Get()) v->AddScore(1);
                                }});
  bus->Subscribe(GE::FriendCountChanged, {this, "SetScoreEffect", [self](const EventArgs* a) {
                                            // The factor counts the player's own cube too: 2
                                            // friends give 3, and no friends, or an event without
                                            // arguments, give 1.
                                            if (InGameUI* v = self.Get()) v->SetScoreEffect((a ? a->Get<int>("count") : 0) + 1);
                                          }});
  bus->Subscribe(GE::KeyCountChanged, {this, "UpdateKeyCount", [self](const EventArgs*) {
                                         if (InGameUI* v = self.Get()) v->UpdateKeyCount();
                                       }});
  bus->Subscribe(GE::KeyFlyOverAnimation, {this, "MoveKeyToUI", [self](const EventArgs* a) {
                                             InGameUI* v = self.Get();
                                             if (!v || !a) return;
                                             const auto key = a->Get<engine::Ref<engine::GameObject>>("o");
                                             if (!key) return;
                                             // The shared scheduler: the flight ends even if the HUD hides.
                                             engine::RoutineScheduler::Main().Start(v->MoveKeyToUI(key));
                                           }});
  bus->Subscribe(GE::UseMoveForward, {this, "UseMoveForward", [self](const EventArgs*) {
                                        InGameUI* v = self.Get();
                                        // Shows the forward button; OnKeyForwardDown hides it
                                        // again at the press.
                                        if (engine::GameObject* forward = v ? v->keyForward.Get() : nullptr) forward->SetActive(true);
                                      }});
}

void InGameUI::UpdateCoin() { SetLabel(coinText.Get(), std::to_string(PlayerData::Inst()->coinCount.val())); }

void InGameUI::UpdateScore() { SetLabel(scoreText.Get(), std::to_string(session ? session->score : 0)); }

void InGameUI::UpdateKeyCount() { SetLabel(keyText.Get(), std::to_string(session ? session->keyCount() : 0)); }

void InGameUI::AddCoin(int count) {
  // The coins are booked before the label is looked at, so a missing label or a running punch
  // never loses any.
  PlayerData::Inst()->AddCoins(count, /*duringRun=*/true);
  engine::Text* label = coinText.Get();
  // While one punch runs, further coins change only the number. Overlapping punches would work on
  // the same scale.
  if (label && !punching) {
    punching = true;
    // One handle only: the callback then fits the function's own storage (no heap).
    const engine::Ref<InGameUI> self(this);
    engine::TweenService::Main()
        .PunchScale(label->transform(), engine::Vec3(kCoinPunch), kCoinPunchSeconds, 1, 1.0f)
        .SetEase(engine::Ease::OutExpo)
        .OnComplete([self] {
          InGameUI* v = self.Get();
          if (!v) return;
          v->punching = false;
          // Sets the scale back to exactly 1, so no remainder of the punch can build up over many
          // coins.
          if (engine::Text* l = v->coinText.Get()) l->transform().SetLocalScale(engine::Vec3(1.0f));
        });
  }
  UpdateCoin();
}

void InGameUI::AddScore(int count) {
  // Uses the multiplier at the time of the event: 1 point with a factor of 3 adds 3. Without a
  // session nothing is counted.
  if (session) session->score += count * scoreFactor;
  UpdateScore();
}

void InGameUI::SetScoreEffect(int factor) {
  // An unchanged factor returns early, so the particles are not restarted and the new slot below
  // always differs from the old one.
  if (factor == scoreFactor) return;
  if (factor == 1) {
    for (int i = 0; i < kInitialEffectSlots; ++i) SetFontEffectEnabled(i, false);
    SetMusicPitch(1.0f);
  } else {
    // Slot 0 belongs to factor 2, because factor 1 has no glow. Going from 2 to 3 switches slot 1
    // on, sets the pitch to 1.08 and switches slot 0 off.
    SetFontEffectEnabled(factor - 2, true);
    SetMusicPitch(1.0f + static_cast<float>(factor - 1) * kMusicPitchPerCube);
    if (scoreFactor - 2 >= 0) SetFontEffectEnabled(scoreFactor - 2, false);
  }
  // Stored last, since the lines above still need the old factor to find the glow to switch off.
  scoreFactor = factor;
}

engine::GameObject* InGameUI::FontEffect(int index) const {
  if (index < 0 || index >= static_cast<int>(fontEffectPars.size())) return nullptr;
  // The slots are paths, looked up anew on each call; a path that finds nothing gives null, which
  // the callers accept.
  engine::Transform* t = transform().Find(fontEffectPars[static_cast<size_t>(index)]);
  return t ? t->gameObject() : nullptr;
}

engine::GameObject* InGameUI::FontEffectMask(int index) const {
  if (index < 0 || index >= static_cast<int>(fontEffectMasks.size())) return nullptr;
  engine::Transform* t = transform().Find(fontEffectMasks[static_cast<size_t>(index)]);
  return t ? t->gameObject() : nullptr;
}

void InGameUI::SetFontEffectEnabled(int index, bool val) {
  // The index must fit both lists, so a glow is not switched without an entry for its mask. Other
  // indexes, negative ones included, are ignored.
  if (index < 0 || index >= static_cast<int>(fontEffectPars.size()) ||
      index >= static_cast<int>(fontEffectMasks.size())) {
    return;
  }
  if (engine::GameObject* effect = FontEffect(index)) {
    effect->SetActive(val);
    if (auto* particles = effect->GetComponentInChildren<engine::ParticleSystem>(true)) {
      if (val) particles->Play();
      else particles->Stop();
    }
  }
  if (engine::GameObject* mask = FontEffectMask(index)) mask->SetActive(val);
}

bool InGameUI::FontEffectEnabled(int index) const {
  const engine::GameObject* effect = FontEffect(index);
  return effect && effect->activeSelf();
}

engine::Vec3 InGameUI::KeyCounterWorldPoint(const engine::Vec3& fallback) const {
  const engine::Text* label = keyText.Get();
  const engine::Camera* camera = engine::Renderer::Main().MainCamera();
  const auto* rect = label ? label->GetComponent<engine::RectTransform>() : nullptr;
  // Without a camera or a counter the caller gets its own point back, which leaves the key where
  // it is.
  if (!camera || !rect) return fallback;
  const engine::Vec2 pixel = rect->worldCenter();
  // The label lives in screen space, so its centre is projected to a point 6 world units from the
  // camera, where a key in the world can fly.
  return camera->ScreenToWorldPoint(engine::Vec3(pixel.x, pixel.y, kKeyFlyDepth));
}

engine::Routine InGameUI::MoveKeyToUI(engine::Ref<engine::GameObject> key) {
  float progress = 0.0f;
  const engine::Ref<InGameUI> self(this);
  // The key is fetched again after each wait, so the flight simply ends if something else destroys
  // it.
  while (engine::GameObject* o = key.Get()) {
    if (progress >= kKeyFlySeconds) {
      // A key goes back to its pool for reuse; it is destroyed only when the pool manager no
      // longer exists.
      if (MapPoolManager::Exists()) MapPoolManager::Inst()->PoolDestroy(o);
      else engine::Destroy(o);
      co_return;
    }
    progress += engine::Time::deltaTime();
    // The view may go away between frames. The key then stays in place until its time is up and is
    // still handed back.
    InGameUI* v = self.Get();
    const engine::Vec3 from = o->transform().position();
    const engine::Vec3 to = v ? v->KeyCounterWorldPoint(from) : from;
    // Each step covers a share of the distance left, not of the whole way: with frames of 0.1
    // seconds the first covers a tenth and the second a fifth of the rest. The target is worked
    // out every frame, so a moving camera is followed.
    o->transform().SetPosition(from + (to - from) * std::min(progress, 1.0f));
    co_await engine::NextFrame();
  }
}

void InGameUI::SetSideButtonsActive(bool active) {
  if (engine::GameObject* left = keyLeft.Get()) left->SetActive(active);
  if (engine::GameObject* right = keyRight.Get()) right->SetActive(active);
}

void InGameUI::OnClickPause() {
  PlayerData::Inst()->SavePendingCoinsNow();
  // Read before time is stopped; the dialog needs this value to resume at the same speed.
  const float saved = engine::Time::timeScale();
  engine::Time::SetTimeScale(0.0f);
  if (PauseUI* dialog = UIManager::Inst()->PushView<PauseUI>(UIPushFlags::NONE)) {
    dialog->Init(saved);
  } else {
    engine::Time::SetTimeScale(saved);  // no dialog to leave the pause with
  }
}

void InGameUI::OnClickPauseClean() {
  // Side buttons are touched only for players who have them on, so resuming does not bring them up
  // for the others.
  const bool sideButtons = PlayerData::Inst()->showControl.val() == 1;
  ResKeeper* keeper = ResKeeper::Exists() ? ResKeeper::Inst() : nullptr;
  if (!paused) {
    PlayerData::Inst()->SavePendingCoinsNow();
    // Kept in a member because the resume comes with a later click, which takes the other branch.
    oldTimeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    if (engine::UiImage* icon = cleanPauseIcon.Get(); icon && keeper) icon->SetSprite(keeper->ContinueIcon);
    paused = true;
    if (engine::GameObject* leave = leaveButton.Get()) leave->SetActive(false);
    if (sideButtons) SetSideButtonsActive(false);
  } else {
    paused = false;
    engine::Time::SetTimeScale(oldTimeScale);
    if (engine::UiImage* icon = cleanPauseIcon.Get(); icon && keeper) icon->SetSprite(keeper->PauseIcon);
    if (sideButtons) SetSideButtonsActive(true);
    if (engine::GameObject* leave = leaveButton.Get()) leave->SetActive(true);
  }
}

void InGameUI::OnKeyForwardDown() {
  if (engine::GameObject* forward = keyForward.Get()) forward->SetActive(false);
  if (CubeController::Exists()) CubeController::Inst()->OnForwardDown();
}

bool InGameUI::HandleClick(std::string_view handler, int /*argument*/) {
  // The controller may be missing; a steering name still counts as handled then and does nothing.
  CubeController* controller = CubeController::Exists() ? CubeController::Inst() : nullptr;
  if (handler == "OnClickPause") OnClickPause();
  else if (handler == "OnLeftDown") { if (controller) controller->OnLeftDown(); }
  else if (handler == "OnLeftUp") { if (controller) controller->OnLeftUp(); }
  else if (handler == "OnRightDown") { if (controller) controller->OnRightDown(); }
  else if (handler == "OnRightUp") { if (controller) controller->OnRightUp(); }
  else if (handler == "OnForwardUp") { if (controller) controller->OnForwardUp(); }
  else if (handler == "OnClickPauseClean") OnClickPauseClean();
  else if (handler == "OnKeyForwardDown") OnKeyForwardDown();
  else return false;
  return true;
}

void SteeringButton::Start() {
  auto* button = GetComponent<engine::Button>();
  if (!button) {
    engine::Log::Warning("[SteeringButton] '" + gameObject()->name() + "' has no Button; it steers nothing");
    return;
  }
  const engine::Ref<SteeringButton> self(this);
  auto send = [self](bool down) {
    SteeringButton* b = self.Get();
    if (!b) return;
    // The view and handler name are looked up at each event, so a button moved or renamed later
    // still reports correctly. A view in transition receives nothing.
    StackableView* view = b->GetComponentInParent<StackableView>();
    const std::string& handler = down ? b->press : b->release;
    if (view && !handler.empty() && view->interactive()) view->HandleClick(handler, 0);
  };
  button->onPress.AddListener([send] { send(true); });
  button->onRelease.AddListener([send] { send(false); });
}

}  // namespace dapple
