/*
 * Builds a top-of-screen banner in code and shows it when the preference store reports a save
 * problem. Awake creates it hidden; Update polls the store until Show runs, then watches for the
 * timeout or a key. Dismiss hides the banner but leaves shown_ set, so the polling does not
 * resume.
 */
#include "game/ui/profile_notice.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/l10n/localization.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace dapple {

ProfileNotice* ProfileNotice::Install(engine::Scene& scene) {
  engine::GameObject* root = engine::GameObject::Create(scene, kObjectName);
  root->DontDestroyOnLoad();
  return root->AddComponent<ProfileNotice>();
}

void ProfileNotice::Awake() {
  engine::GameObject* root = gameObject();
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->matchWidthOrHeight = 0.5f;  // readable in portrait and landscape
  canvas->sortOrder = 1000;           // above every view

  engine::GameObject* banner = engine::GameObject::Create(*root->scene(), "banner", &root->transform());
  auto* rect = banner->AddComponent<engine::RectTransform>();
  // Stretches across 90% of the canvas width: on one 1000 units wide it spans 50 to 950. The top
  // pivot and -40 put its upper edge 40 units below the canvas top.
  rect->anchorMin = {0.05f, 1.0f};
  rect->anchorMax = {0.95f, 1.0f};
  rect->pivot = {0.5f, 1.0f};
  rect->anchoredPosition = {0, -40};
  rect->sizeDelta = {0, 240};
  auto* backdrop = banner->AddComponent<engine::UiImage>();
  backdrop->color = engine::Color{0.1f, 0.1f, 0.1f, 0.85f};
  auto* button = banner->AddComponent<engine::Button>();
  engine::Ref<ProfileNotice> self(this);
  button->onClick.AddListener([self] {
    if (ProfileNotice* notice = self.Get()) notice->Dismiss();
  });

  engine::GameObject* label = engine::GameObject::Create(*root->scene(), "text", &banner->transform());
  auto* labelRect = label->AddComponent<engine::RectTransform>();
  labelRect->SetStretch(20);
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = 40;
  text->bestFit = true;
  text->alignment = engine::TextAlignment::MiddleCenter;
  text->color = engine::Color{1, 1, 1, 1};
  // Lets a tap on the text reach the banner's button.
  text->raycastTarget = false;

  banner_ = engine::Ref<engine::GameObject>(banner);
  label_ = engine::Ref<engine::Text>(text);
  banner->SetActive(false);
}

void ProfileNotice::Update() {
  if (!shown_) {
    // Polled: an atomic read each frame, the text only when something changed.
    if (engine::PreferenceStore::Main().saveProblemSerial() == 0) return;
    const std::string problem = engine::PreferenceStore::Main().SaveProblem();
    // An empty text leaves shown_ false, so the next frame asks again.
    if (!problem.empty()) Show(problem);
    return;
  }
  if (!visible()) return;
  using engine::Input;
  using engine::Key;
  // Unscaled time lets the notice expire while the game is paused; shown at second 20, it goes at
  // 28.
  if (engine::Time::unscaledTime() >= hideAt_ || Input::GetKeyDown(Key::Confirm) || Input::GetKeyDown(Key::Back)) {
    Dismiss();
  }
}

void ProfileNotice::Show(const std::string& problem) {
  // Set here and cleared nowhere, which limits the notice to one showing, even if another problem
  // follows.
  shown_ = true;
  hideAt_ = engine::Time::unscaledTime() + kShowSeconds;
  const std::string headline = engine::Localization::Main().Get(kTerm);
  engine::Log::Warning("[ProfileNotice] " + headline + ": " + problem);
  if (engine::Text* text = label_.Get()) text->SetText(headline + "\n" + problem);
  if (engine::GameObject* banner = banner_.Get()) banner->SetActive(true);
}

void ProfileNotice::Dismiss() {
  if (engine::GameObject* banner = banner_.Get()) banner->SetActive(false);
}

bool ProfileNotice::visible() const {
  const engine::GameObject* banner = banner_.Get();
  // Hidden before Show and after Dismiss; a banner that is gone counts as hidden too.
  return banner && banner->activeSelf();
}

std::string ProfileNotice::text() const {
  const engine::Text* label = label_.Get();
  return visible() && label ? label->text : std::string();
}

}  // namespace dapple
