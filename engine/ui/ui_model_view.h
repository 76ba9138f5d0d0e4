// UiModelView: a UI panel that shows the 3D models placed under it. The
// panel's own camera draws them into a texture of the panel's pixel size, lit
// by the panel's light and without the world's fog and shadows, and the panel
// draws that texture in its place in the UI, so the models sort with the
// panel like any other image: a view on top covers them, a view below does not.
//
// Models are children (at any depth) of the panel's object and stand in the
// panel's canvas units: local (0, 0, 0) is the panel's pivot, x right, y up,
// and they face the viewer along -z (a model looking along +z is seen from
// behind, so front-facing models are turned 180 degrees about y).
// `pixelsPerUnit` says how many canvas units one model unit spans: 1 for
// models scaled like UI elements, about 150 for a plain one-unit cube.
//
// Each panel moves its object to a stage of its own far below the world, so
// panels never see each other's models and world cameras never see them.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/ui/ui_image.h"

namespace engine {

class Camera;
class RenderTexture;

class UiModelView : public UiImage {
 public:
  static constexpr int kMaxTextureSide = 1024;  // pixels; larger panels show a stretched image
  static constexpr float kStageDepth = -100000.0f;  // world y of every stage
  static constexpr float kStageSpacing = 20000.0f;  // world x between stages

  float pixelsPerUnit = 1.0f;
  Color lightColor{1.0f, 0.97f, 0.92f, 1};
  Color ambientColor{0.55f, 0.57f, 0.62f, 1};
  Vec3 lightDirection{0.35f, -0.65f, 0.65f};  // the way the light travels, panel space

  UiModelView();
  ~UiModelView() override;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // Places the stage and sizes the camera and texture for the panel as it is now.
  // LateUpdate calls it; tests may too.
  void Sync();

  Camera* modelCamera() const;
  const RenderTexture* texture() const { return texture_.get(); }
  // World position of this panel's stage (its pivot).
  Vec3 stagePosition() const;
  int stageSlot() const { return slot_; }

 private:
  void AcquireSlot();
  void ReleaseSlot();

  std::unique_ptr<RenderTexture> texture_;
  Ref<Camera> camera_;
  int slot_ = -1;
};

}  // namespace engine
