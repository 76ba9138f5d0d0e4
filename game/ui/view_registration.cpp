#include "game/ui/view_registration.h"

#include "engine/resources/component_registry.h"
#include "game/presentation/presentation_registration.h"
#include "game/ui/localized_text.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "game/ui/view_button.h"
#include "game/ui/views.h"

namespace dapple {

void RegisterUiViewComponents() {
  RegisterPresentationComponents();  // the views' templates use the effect components too
  auto& registry = engine::ComponentRegistry::Main();
  registry.Register<UIManager>("UIManager").Field("background", &UIManager::background);
  registry.Register<UIStack>("UIStack");
  registry.Register<ViewButton>("ViewButton").Field("handler", &ViewButton::handler).Field("argument", &ViewButton::argument);
  registry.Register<LocalizedText>("LocalizedText").Field("term", &LocalizedText::term);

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
      .Field("keyText", &InGameUI::keyText)
      .Field("cleanPauseIcon", &InGameUI::cleanPauseIcon)
      .Field("leaveButton", &InGameUI::leaveButton)
      .Field("keyLeft", &InGameUI::keyLeft)
      .Field("keyRight", &InGameUI::keyRight)
      .Field("keyForward", &InGameUI::keyForward)
      .Field("fontEffectPars", &InGameUI::fontEffectPars)
      .Field("fontEffectMasks", &InGameUI::fontEffectMasks);
  registry.Register<SteeringButton>("SteeringButton")
      .Field("press", &SteeringButton::press)
      .Field("release", &SteeringButton::release);
  registry.Register<PauseUI>("PauseUI")
      .Field("titleBar", &PauseUI::titleBar)
      .Field("yesBar", &PauseUI::yesBar)
      .Field("noBar", &PauseUI::noBar);
  registry.Register<ContinueUI>("ContinueUI").Field("coinText", &ContinueUI::coinText);
  registry.Register<EndGameUI>("EndGameUI")
      .Field("finalScore", &EndGameUI::finalScore)
      .Field("highestScore", &EndGameUI::highestScore)
      .Field("finalCoin", &EndGameUI::finalCoin);
}

}  // namespace dapple
