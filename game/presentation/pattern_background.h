// PatternBackground: a patterned interface background. Its image is drawn
// with the "Pattern" shader, which needs the element's aspect ratio ("Aspect")
// to keep the pattern square, and takes its two colours from "_BGColor" and
// "_FrontColor"; SetAlpha fades both.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace dapple {

class PatternBackground : public engine::Component {
 public:
  static constexpr const char* kShader = engine::shaders::kPattern;

  void OnEnable() override;
  void SetAlpha(float val);
  // The image's material (made for this element when the template gave none).
  engine::Material* material();

 private:
  std::unique_ptr<engine::Material> own_;
  bool started_ = false;
};

}  // namespace dapple
