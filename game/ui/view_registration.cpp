#include "game/ui/view_registration.h"

#include "engine/resources/component_registry.h"
#include "game/ui/config_ui.h"
#include "game/ui/dynamic_price.h"
#include "game/ui/key_focus.h"
#include "game/ui/localized_text.h"
#include "game/ui/modal_hint_ui.h"
#include "game/ui/recording_ui.h"
#include "game/ui/select_cube_ui.h"
#include "game/ui/share_pre_render.h"
#include "game/ui/share_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "game/ui/view_button.h"
#include "game/ui/views.h"

namespace dapple {

void RegisterUiViewComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  registry.Register<UIManager>("UIManager").Field("background", &UIManager::background);
  registry.Register<UIStack>("UIStack");
  registry.Register<ViewButton>("ViewButton").Field("handler", &ViewButton::handler).Field("argument", &ViewButton::argument);
  registry.Register<LocalizedText>("LocalizedText").Field("term", &LocalizedText::term);
  registry.Register<KeyFocus>("KeyFocus").Field("items", &KeyFocus::items);
  registry.Register<DynamicPrice>("DynamicPrice").Field("productId", &DynamicPrice::productId);

  registry.Register<LoginUI>("LoginUI");
  registry.Register<LoadingUI>("LoadingUI")
      .Field("center", &LoadingUI::center)
      .Field("loadingText", &LoadingUI::loadingText);
  registry.Register<PreviewUI>("PreviewUI")
      .Field("coinText", &PreviewUI::coinText)
      .Field("getKeyBar", &PreviewUI::getKeyBar)
      .Field("trialCubeBanner", &PreviewUI::trialCubeBanner)
      .Field("cubeRoot", &PreviewUI::cubeRoot)
      .Field("cubeDesc", &PreviewUI::cubeDesc);
  registry.Register<InGameUI>("InGameUI")
      .Field("scoreText", &InGameUI::scoreText)
      .Field("coinText", &InGameUI::coinText)
      .Field("keyText", &InGameUI::keyText);
  registry.Register<ContinueUI>("ContinueUI").Field("coinText", &ContinueUI::coinText);
  registry.Register<EndGameUI>("EndGameUI")
      .Field("finalScore", &EndGameUI::finalScore)
      .Field("highestScore", &EndGameUI::highestScore)
      .Field("finalCoin", &EndGameUI::finalCoin);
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
  registry.Register<SharePreRender>("SharePreRender")
      .Field("cubeName", &SharePreRender::cubeName)
      .Field("cubeDesc", &SharePreRender::cubeDesc)
      .Field("cubeRoot", &SharePreRender::cubeRoot);
  // Also registered, without its fields, with the game's services; this one comes later and wins.
  registry.Register<RecordingUI>("RecordingUI")
      .Field("recTransform", &RecordingUI::recTransform)
      .Field("dotTransform", &RecordingUI::dotTransform)
      .Field("toggle", &RecordingUI::toggle);
  registry.Register<ModalHintUI>("ModalHintUI").Field("titleBar", &ModalHintUI::titleBar);
}

}  // namespace dapple
