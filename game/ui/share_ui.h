// ShareUI: the card that shows a newly won cube and shares a picture of it.
// The picture is drawn by its own camera into a render texture (the
// SharePicture scene, made by this view far from the world and destroyed with
// it), read back as RGB, written as a PNG in the profile folder and handed to
// the platform's share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/share_pre_render.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class ShareUI : public StackableView {
 public:
  static constexpr int kPictureWidth = 720;   // pixels
  static constexpr int kPictureHeight = 720;
  static constexpr float kCardModelScale = 230.0f;
  static inline const std::string kPictureTemplate = "views/SharePicture";
  static inline const std::string kPictureFile = "share.png";
  // Far below the world, so the gameplay camera never sees the picture's cube.
  static constexpr float kPictureDepth = -5000.0f;

  engine::Ref<engine::Camera> shareRenderCam;
  engine::Ref<SharePreRender> shareTemplate;
  engine::Ref<engine::Text> cubeName, cubeDesc;
  engine::Ref<engine::GameObject> cubeRoot;
  std::function<void()> onBackBtn;

  ~ShareUI() override;
  void OnStackPush() override {}
  void OnStackPop() override {}
  engine::Routine OnStackPushAnimated() override;
  bool HandleClick(std::string_view handler, int argument) override;
  void OnDestroy() override;

  void SetCube(const std::string& resId);
  void BtnShare();
  void BtnBack();

  engine::RenderTexture* shareRenderTarget() const { return target_.get(); }
  // Where the last picture went; empty until one was written.
  const std::string& lastPicture() const { return lastPicture_; }

 private:
  engine::Routine ShareRoutine();
  bool EnsurePicture();
  void SetPictureActive(bool active);
  std::string resId_;
  std::unique_ptr<engine::RenderTexture> target_;
  engine::Ref<engine::GameObject> picture_;
  std::string lastPicture_;
};

}  // namespace dapple
