/*
 * Shows a cube on a card and turns an off-screen twin of it into a PNG for sharing. SetCube fills
 * both the card and the picture, which EnsurePicture builds on first use and leaves switched off.
 * BtnShare starts ShareRoutine, which switches the picture on, lets frames pass, reads the pixels,
 * draws the captions, drops alpha, writes the file and hands its path to ViewServices. The id kept
 * by SetCube supplies the cube name sent along.
 */
#include "game/ui/share_ui.h"

#include <stb/stb_image_write.h>

#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/l10n/localization.h"
#include "engine/platform/app_services.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

ShareUI::~ShareUI() = default;

void ShareUI::OnDestroy() {
  if (engine::GameObject* picture = picture_.Get()) picture->scene()->Destroy(picture);
  // The camera was given a plain pointer to the texture this view owns, so it is detached before
  // target_ is freed with the view.
  if (engine::Camera* camera = shareRenderCam.Get()) camera->SetTargetTexture(nullptr);
}

engine::Routine ShareUI::OnStackPushAnimated() {
  transform().SetLocalScale({0, 0, 0});
  engine::TweenService::Main().Scale(transform(), engine::Vec3(1, 1, 1), 0.3f);
  // Matches the tween's length, so the push ends when the card reaches full size; change both
  // together.
  co_await engine::WaitSeconds(0.3f);
}

bool ShareUI::EnsurePicture() {
  // Built once: later calls just check the two references. A template lacking either part stays in
  // picture_, so it fails again here without another Instantiate.
  if (picture_) return shareTemplate && shareRenderCam;
  engine::GameObject* picture = engine::Resources::Instantiate(kPictureTemplate);
  if (!picture) {
    engine::Log::Error("[ShareUI] no share picture template '" + kPictureTemplate + "'; nothing to share");
    return false;
  }
  picture_ = picture;
  picture->transform().SetPosition({0, kPictureDepth, 0});
  shareTemplate = picture->GetComponent<SharePreRender>();
  shareRenderCam = picture->GetComponentInChildren<engine::Camera>(true);
  if (!shareTemplate || !shareRenderCam) {
    engine::Log::Error("[ShareUI] the share picture lacks its SharePreRender or camera; nothing to share");
    return false;
  }
  target_ = std::make_unique<engine::RenderTexture>(kPictureWidth, kPictureHeight);
  target_->SetName("SharePicture");
  shareRenderCam->SetTargetTexture(target_.get());
  SetPictureActive(false);
  return true;
}

void ShareUI::SetPictureActive(bool active) {
  if (engine::Camera* camera = shareRenderCam.Get()) camera->gameObject()->SetActive(active);
  if (engine::GameObject* picture = picture_.Get()) picture->SetActive(active);
}

void ShareUI::SetCube(const std::string& resId) {
  const CubeSpec* spec = CubeSpec::Find(resId);
  if (!spec) {
    engine::Log::Warning("[ShareUI] no cube '" + resId + "' to show");
    return;
  }
  resId_ = resId;
  engine::Localization& l10n = engine::Localization::Main();
  SetLabel(cubeName.Get(), l10n.Get(spec->name));
  SetLabel(cubeDesc.Get(), l10n.Get(spec->desc));
  engine::GameObject* holder = cubeRoot.Get();
  if (engine::GameObject* model =
          engine::Resources::Instantiate("Cubes/" + resId, holder ? &holder->transform() : &transform())) {
    if (engine::GameObject* body = model->Find("anchor/default")) {
      if (engine::MeshRenderer* mesh = body->GetComponent<engine::MeshRenderer>()) mesh->receiveShadows = false;
    }
    if (Cube* gameplay = model->GetComponent<Cube>()) model->scene()->Destroy(gameplay);
    model->transform().SetLocalPosition({0, 0, -150});
    model->transform().SetLocalRotation(ShareCubeRotation());
    // Replaces the model's own scale, whereas the off-screen copy multiplies it.
    model->transform().SetLocalScale({kCardModelScale, kCardModelScale, kCardModelScale});
  }
  if (EnsurePicture()) shareTemplate->SetCube(resId);
}

void ShareUI::BtnShare() { engine::RoutineScheduler::Main().Start(ShareRoutine(), routineOwner(), "share"); }

engine::Routine ShareUI::ShareRoutine() {
  if (!EnsurePicture()) co_return;
  SetPictureActive(true);
  // Gives the camera just enabled time to draw; at 60 frames per second this is about 12 frames.
  co_await engine::WaitSeconds(0.2f);
  engine::Image frame;
  // The camera has drawn its target on every frame it was active; the latest image is the picture.
  const bool read = target_ && target_->ReadPixels(frame);
  // Comes before the check so that a failed read also leaves the picture switched off.
  SetPictureActive(false);
  if (!read) {
    engine::Log::Warning("[ShareUI] the share picture could not be read back (no renderer); nothing shared");
    co_return;
  }
  if (SharePreRender* pre = shareTemplate.Get()) pre->DrawLabels(frame);
  std::vector<uint8_t> rgb(static_cast<size_t>(frame.width()) * frame.height() * 3);
  const std::vector<uint8_t>& rgba = frame.pixels();
  // Packs four bytes per pixel into three: pixel 2 moves from bytes 8-10 to bytes 6-8. A 720 x 720
  // frame shrinks from 2,073,600 to 1,555,200 bytes.
  for (size_t i = 0, n = static_cast<size_t>(frame.width()) * frame.height(); i < n; ++i) {
    rgb[i * 3 + 0] = rgba[i * 4 + 0];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  std::filesystem::path folder = engine::AppServices::Main().PersistentDataPath();
  // Without a profile folder the picture goes to the system's temporary one. The file name is
  // fixed, so a new share overwrites the last picture there.
  if (folder.empty()) folder = std::filesystem::temp_directory_path();
  const std::string path = (folder / kPictureFile).string();
  if (!stbi_write_png(path.c_str(), frame.width(), frame.height(), 3, rgb.data(), frame.width() * 3)) {
    engine::Log::Error("[ShareUI] cannot write the share picture to " + path);
    co_return;
  }
  // Set after the write succeeded, so a failed share keeps the previous path.
  lastPicture_ = path;
  const CubeSpec* spec = CubeSpec::Find(resId_);
  engine::Localization& l10n = engine::Localization::Main();
  ViewServices& services = ViewServices::Main();
  if (services.share) services.share(l10n.Get("share_text"), path, spec ? l10n.Get(spec->name) : std::string());
}

void ShareUI::BtnBack() {
  // Whoever set the callback may have gone; copy it before the pop.
  std::function<void()> then = onBackBtn;
  UIManager::Inst()->PopView();
  if (then) then();
}

bool ShareUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "BtnShare") BtnShare();
  else if (handler == "BtnBack") BtnBack();
  else return false;
  return true;
}

}  // namespace dapple
