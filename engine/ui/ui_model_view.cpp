// UiModelView: stage placement, the panel's camera and its texture.
#include "engine/ui/ui_model_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Stages in use; a freed one is handed out again, so views pushed for every
// run do not walk off into ever larger coordinates.
std::vector<bool>& StageSlots() {
  // Never destroyed: panels destroyed during shutdown still hand their stage back.
  static auto* slots = new std::vector<bool>;
  return *slots;
}

}  // namespace

UiModelView::UiModelView() { raycastTarget = false; }

UiModelView::~UiModelView() { ReleaseSlot(); }

void UiModelView::AcquireSlot() {
  if (slot_ >= 0) return;
  std::vector<bool>& slots = StageSlots();
  auto it = std::find(slots.begin(), slots.end(), false);
  if (it == slots.end()) it = slots.insert(slots.end(), false);
  *it = true;
  slot_ = static_cast<int>(it - slots.begin());
}

void UiModelView::ReleaseSlot() {
  std::vector<bool>& slots = StageSlots();
  if (slot_ >= 0 && slot_ < static_cast<int>(slots.size())) slots[static_cast<size_t>(slot_)] = false;
  slot_ = -1;
}

Vec3 UiModelView::stagePosition() const {
  return {static_cast<float>(std::max(slot_, 0)) * kStageSpacing, kStageDepth, 0};
}

Camera* UiModelView::modelCamera() const { return camera_.Get(); }

void UiModelView::Awake() {
  AcquireSlot();
  Camera* camera = gameObject()->GetComponent<Camera>();
  if (!camera) camera = gameObject()->AddComponent<Camera>();
  camera->orthographic = true;
  camera->clearFlags = ClearFlags::SolidColor;
  camera->backgroundColor = Color(0, 0, 0, 0);
  camera_ = camera;
  Sync();
}

void UiModelView::OnDestroy() {
  renderTexture = nullptr;
  if (Camera* camera = camera_.Get()) camera->SetTargetTexture(nullptr);
  ReleaseSlot();
}

void UiModelView::LateUpdate() { Sync(); }

void UiModelView::Sync() {
  Camera* camera = camera_.Get();
  if (!camera) return;
  AcquireSlot();
  transform().SetPosition(stagePosition());

  const UiPlacement placement = RectTransform::PlacementOf(*gameObject());
  const float pixelWidth = glm::length(placement.toWindow.ApplyVector({placement.rect.width, 0}));
  const float pixelHeight = glm::length(placement.toWindow.ApplyVector({0, placement.rect.height}));
  const Vec3 scale = transform().lossyScale();
  const float worldScale = std::fabs(scale.y);
  const float unitsPerCanvas = pixelsPerUnit > 1e-6f ? 1.0f / pixelsPerUnit : 1.0f;
  const float halfHeight = placement.rect.height * 0.5f * unitsPerCanvas * worldScale;
  const float halfWidth = placement.rect.width * 0.5f * unitsPerCanvas * std::fabs(scale.x);
  // A panel scaled to nothing (a tween starting from zero) or sized to nothing draws nothing.
  const bool visible = pixelWidth >= 1.0f && pixelHeight >= 1.0f && halfHeight > 1e-6f && halfWidth > 1e-6f;
  camera->SetEnabled(visible);
  if (!visible) return;

  const int width = std::clamp(static_cast<int>(std::lround(pixelWidth)), 1, kMaxTextureSide);
  const int height = std::clamp(static_cast<int>(std::lround(pixelHeight)), 1, kMaxTextureSide);
  if (!texture_) texture_ = std::make_unique<RenderTexture>(width, height);
  else if (texture_->width() != width || texture_->height() != height) texture_->Resize(width, height);
  camera->SetTargetTexture(texture_.get());
  renderTexture = texture_.get();

  camera->orthographicSize = halfHeight;
  // Deep enough for any model the panel can show, in front of and behind its pivot.
  const float depth = std::max(halfWidth, halfHeight) * 4.0f + 1.0f;
  camera->nearClipPlane = -depth;
  camera->farClipPlane = depth;
  const Vec3 direction = glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection) : Vec3(0, -1, 0);
  camera->ownLighting = Camera::OwnLighting{transform().rotation() * direction, lightColor, ambientColor};
}

}  // namespace engine
