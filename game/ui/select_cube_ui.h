// SelectCubeUI: the cube shop. A horizontal carousel of every catalog cube as
// a 3D model standing on a grass tile, the selected one enlarged in the
// middle. Owned cubes bounce and can be played; the others are grey and can be
// bought, or tried for two runs after a reward video. The carousel snaps to
// the nearest cube once a drag has lost its speed.
//
// Geometry, with N cubes: cube i sits at windowPadding + i * unitPadding
// along the scrolled content, which is (N - 1) * unitPadding + 2 *
// windowPadding wide; the viewport is 2 * windowPadding wide, so scroll
// position p centres the fractional index p * (W - 2 * windowPadding) /
// unitPadding. The models themselves stand on `stage`, a model panel behind
// the scroll view (UI panels draw models placed under them, but scrolled UI
// content does not carry 3D children along), and follow the content's place
// there every frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class SelectCubeUI : public StackableView {
 public:
  static constexpr int cubePriceForGold = 400;  // coins, on channels where the game itself was paid for
  static constexpr float kBounceHeight = 1.1f;  // owned cubes stretch to this height factor
  static constexpr float kBounceSeconds = 0.5f; // each way
  static constexpr float kSnapSpeed = 150.0f;   // content units per second below which the carousel snaps
  static constexpr float kSnapRate = 12.0f;     // share of the remaining distance closed per second
  static inline const std::string kTrialPlacement = "start_try";
  static constexpr int kTrialRuns = 2;

  // Set in the template.
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::ScrollView> scroll;
  std::string grayscale = engine::shaders::kGrayscale;
  std::string diffuse = engine::shaders::kDiffuse;
  engine::Ref<engine::Text> cubeTitle, cubeDesc, coinText;
  engine::Ref<engine::GameObject> buyButton, playButton, playAdButton;
  engine::Ref<engine::GameObject> stage;  // the model panel the cubes stand in
  static constexpr float kStagePixels = 1000.0f;  // widest stage texture, window pixels (sharp at any window)

  float unitPadding = 300;
  float windowPadding = 400;
  engine::Vec3 cubeScale{120, 120, 120};
  std::vector<engine::Ref<engine::GameObject>> cubes;

  void OnStackPush() override;
  engine::Routine OnStackPushAnimated() override;
  engine::Routine OnStackPopAnimated() override;
  void OnAndroidBackButton() override { OnBack(); }
  bool OnMenuKey(engine::Key key) override;
  void Update() override;
  bool HandleClick(std::string_view handler, int argument) override;

  void SetContent();
  float ContentWidth() const;
  // Fractional cube index at normalised scroll position p.
  float FractionalIndex(float p) const;
  void SetSelectionIndex(int index);
  void SetSelectionCube(const std::string& resId);
  int SelectionIndex() const;
  float indexScale(int index) const;
  void OnScrollValueChange(engine::Vec2 valDelta);
  void UpdateCubeStatus();
  void UpdateCoin();

  void OnBack();
  void PlayWithSelectedCube();
  void PlayWithSelectedCubeAD();
  void OnVideoCompletion(bool success);
  void BuySelectedCube();
  // Buys the cube `resId` shown at carousel `index`; false (logged) when the
  // key is not a catalog cube, the store refuses the order, or coins are short.
  bool BuyCube(const std::string& resId, int index);
  void AnimateCubePurchase(engine::GameObject* o);

 private:
  float ScrollPosition() const;
  float ScrollRange() const { return ContentWidth() - 2 * windowPadding; }
  void StartBounce(engine::GameObject* cube);
  void PlaceCubes();
  engine::Transform* CubeHolder() const;
  void UseShader(engine::GameObject* cube, const std::string& shader);
  void OnPurchased(const std::string& resId, int index);
  void SetRecordOverlayActive(bool active);
  void Snap(float deltaSeconds);
  // The play, buy and trial buttons on show, in that order.
  std::vector<engine::Selectable*> ShownActions() const;
  // Hands the keyboard focus to the selected cube's action button; `before`
  // is the control focused before the buttons changed.
  void FollowActions(engine::Selectable* before);
  bool actionsShown_ = false;
  bool paidDownload_ = false;
  bool built_ = false;
};

}  // namespace dapple
