/*
 * Tells the component registry which C++ class stands behind each component name and which members
 * can be filled by field name, so that view templates can refer to both as text. One function does
 * it in a single pass, beginning with the presentation components. Values that are known only at
 * run time are not fields: views receive them through calls such as Init after the push.
 */
#include "game/ui/view_registration.h"

#include "engine/resources/component_registry.h"
#include "game/presentation/presentation_registration.h"
#include "game/ui/config_ui.h"
#include "game/ui/dynamic_price.h"
#include "game/ui/localized_text.h"
#include "game/ui/modal_hint_ui.h"
#include "game/ui/recording_ui.h"
#include "game/ui/select_cube_ui.h"
#include "game/ui/share_pre_render.h"
#include "game/ui/share_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "game/ui/view_button.h"
#include "game/ui/ui_splash.h"
#include "game/ui/views.h"

namespace dapple {

// The strings are the contract with the templates, and each field string here equals its member's
// name. A member renamed in its class stops this code from compiling, but a changed string does
// not, so templates that use it must be changed along with it.
void RegisterUiViewComponents() {
  RegisterPresentationComponents();  // the views' templates use the effect components too
  // The reference matters: the entries must land in the shared registry, not in a local copy.
  auto& registry = engine::ComponentRegistry::Main();
  // The manager's stack is public but not a field, because Awake adds the UIStack itself.
  registry.Register<UIManager>("UIManager").Field("background", &UIManager::background);
  registry.Register<UIStack>("UIStack");
  // The view is not a field, since Awake finds it among the parents. argument starts at 0 in the
  // class, so a button that sets just its handler passes 0.
  registry.Register<ViewButton>("ViewButton").Field("handler", &ViewButton::handler).Field("argument", &ViewButton::argument);
  registry.Register<LocalizedText>("LocalizedText").Field("term", &LocalizedText::term);
  registry.Register<DynamicPrice>("DynamicPrice").Field("productId", &DynamicPrice::productId);

  // Both panels may be left unset: the splash tests each reference and skips a missing one.
  registry.Register<UISplash>("UISplash").Field("healthyGame", &UISplash::healthyGame).Field("version", &UISplash::version);
  // No fields, but the name must still be registered for a template to carry the component.
  registry.Register<LoginUI>("LoginUI");
  registry.Register<LoadingUI>("LoadingUI")
      .Field("center", &LoadingUI::center)
      .Field("loadingText", &LoadingUI::loadingText);
  // trialCubeBanner is also read by the "Preview" entry of the view previews. Left unset, that
  // entry never sees the offer and goes through all its 16 rounds.
  registry.Register<PreviewUI>("PreviewUI")
      .Field("coinText", &PreviewUI::coinText)
      .Field("getKeyBar", &PreviewUI::getKeyBar)
      .Field("trialCubeBanner", &PreviewUI::trialCubeBanner)
      .Field("cubeRoot", &PreviewUI::cubeRoot)
      .Field("cubeDesc", &PreviewUI::cubeDesc);
  registry.Register<InGameUI>("InGameUI")
      .Field("scoreText", &InGameUI::scoreText)
      .Field("coinText", &InGameUI::coinText)
      .Field("keyText", &InGameUI::keyText)
      .Field("cleanPauseIcon", &InGameUI::cleanPauseIcon)
      .Field("leaveButton", &InGameUI::leaveButton)
      .Field("keyLeft", &InGameUI::keyLeft)
      .Field("keyRight", &InGameUI::keyRight)
      .Field("keyForward", &InGameUI::keyForward)
      .Field("fontEffectPars", &InGameUI::fontEffectPars)
      .Field("fontEffectMasks", &InGameUI::fontEffectMasks);
  // A component of its own, not part of InGameUI, so each object carrying one has its own press
  // and release.
  registry.Register<SteeringButton>("SteeringButton")
      .Field("press", &SteeringButton::press)
      .Field("release", &SteeringButton::release);
  registry.Register<PauseUI>("PauseUI")
      .Field("titleBar", &PauseUI::titleBar)
      .Field("yesBar", &PauseUI::yesBar)
      .Field("noBar", &PauseUI::noBar);
  // The cube to show is not a field; it comes through Init after the push.
  registry.Register<ContinueUI>("ContinueUI")
      .Field("titleBar", &ContinueUI::titleBar)
      .Field("videoContBar", &ContinueUI::videoContBar)
      .Field("coinContBar", &ContinueUI::coinContBar)
      .Field("counter", &ContinueUI::counter)
      .Field("buyCoinsBar", &ContinueUI::buyCoinsBar)
      .Field("notEnoughCoins", &ContinueUI::notEnoughCoins)
      .Field("coinText", &ContinueUI::coinText);
  // The session with its scores arrives through Init, so the template supplies just the parts of
  // the screen.
  registry.Register<EndGameUI>("EndGameUI")
      .Field("finalScore", &EndGameUI::finalScore)
      .Field("highestScore", &EndGameUI::highestScore)
      .Field("finalCoin", &EndGameUI::finalCoin)
      .Field("buttonGroup", &EndGameUI::buttonGroup)
      .Field("cubeForCoinsBar", &EndGameUI::cubeForCoinsBar)
      .Field("enoughCoins", &EndGameUI::enoughCoins)
      .Field("notEnoughCoins", &EndGameUI::notEnoughCoins)
      .Field("cubeForCoinsBarText", &EndGameUI::cubeForCoinsBarText)
      .Field("videoForCoinsBar", &EndGameUI::videoForCoinsBar)
      .Field("freeCoinsBar", &EndGameUI::freeCoinsBar)
      .Field("rateUsBar", &EndGameUI::rateUsBar)
      .Field("purchaseBar", &EndGameUI::purchaseBar)
      .Field("promoBar", &EndGameUI::promoBar)
      .Field("bannerLayout", &EndGameUI::bannerLayout)
      .Field("tint", &EndGameUI::tint);
  // The number of taps that opens the box is the class constant kTapsToOpen, so a template cannot
  // change it.
  registry.Register<GiftUI>("GiftUI")
      .Field("giftBox", &GiftUI::giftBox)
      .Field("playButton", &GiftUI::playButton)
      .Field("openPars", &GiftUI::openPars)
      .Field("hand", &GiftUI::hand)
      .Field("giftName", &GiftUI::giftName)
      .Field("startButton", &GiftUI::startButton);
  // The amount to pay out is passed to StartCoins, not set in the template.
  registry.Register<CoinUI>("CoinUI")
      .Field("coinText", &CoinUI::coinText)
      .Field("coinTextNode", &CoinUI::coinTextNode);
  // Language, sound, music and the control setting each have a Text and a Title member. Keep
  // string and member in step when editing: two swapped members of the same type would still
  // compile.
  registry.Register<ConfigUI>("ConfigUI")
      .Field("langText", &ConfigUI::langText)
      .Field("soundText", &ConfigUI::soundText)
      .Field("musicText", &ConfigUI::musicText)
      .Field("showControlText", &ConfigUI::showControlText)
      .Field("langTitle", &ConfigUI::langTitle)
      .Field("soundTitle", &ConfigUI::soundTitle)
      .Field("musicTitle", &ConfigUI::musicTitle)
      .Field("showControlTitle", &ConfigUI::showControlTitle)
      .Field("restoreTitle", &ConfigUI::restoreTitle)
      .Field("restorePurchase", &ConfigUI::restorePurchase);
  // The whole chain is one statement, so a new field goes before the closing semicolon.
  registry.Register<SelectCubeUI>("SelectCubeUI")
      .Field("content", &SelectCubeUI::content)
      .Field("scroll", &SelectCubeUI::scroll)
      .Field("grayscale", &SelectCubeUI::grayscale)
      .Field("diffuse", &SelectCubeUI::diffuse)
      .Field("cubeTitle", &SelectCubeUI::cubeTitle)
      .Field("cubeDesc", &SelectCubeUI::cubeDesc)
      .Field("coinText", &SelectCubeUI::coinText)
      .Field("buyButton", &SelectCubeUI::buyButton)
      .Field("playButton", &SelectCubeUI::playButton)
      .Field("playAdButton", &SelectCubeUI::playAdButton)
      .Field("stage", &SelectCubeUI::stage);
  registry.Register<ShareUI>("ShareUI")
      .Field("cubeName", &ShareUI::cubeName)
      .Field("cubeDesc", &ShareUI::cubeDesc)
      .Field("cubeRoot", &ShareUI::cubeRoot);
  // The same three field names as ShareUI do not clash, because fields belong to the class being
  // registered.
  registry.Register<SharePreRender>("SharePreRender")
      .Field("cubeName", &SharePreRender::cubeName)
      .Field("cubeDesc", &SharePreRender::cubeDesc)
      .Field("cubeRoot", &SharePreRender::cubeRoot);
  // Also registered, without its fields, with the game's services; this one comes later and wins.
  registry.Register<RecordingUI>("RecordingUI")
      .Field("recTransform", &RecordingUI::recTransform)
      .Field("dotTransform", &RecordingUI::dotTransform)
      .Field("toggle", &RecordingUI::toggle);
  // The string handed to ModalHintUI::Show, such as "restore_purchase", is a run-time argument,
  // which leaves titleBar as the one field.
  registry.Register<ModalHintUI>("ModalHintUI").Field("titleBar", &ModalHintUI::titleBar);
}

}  // namespace dapple
