// TemplateInfo: marks the root of an object tree built from a template and
// keeps that template alive, so the tree can be cloned by building it again
// (components are C++ objects and cannot be copied generically).
#pragma once

#include <memory>
#include <string>

#include "engine/resources/template.h"
#include "engine/scene/component.h"

namespace engine {

class TemplateInfo : public Component {
 public:
  explicit TemplateInfo(std::shared_ptr<const Template> source) : source_(std::move(source)) {}

  const std::string& path() const { return source_->path(); }
  const std::shared_ptr<const Template>& source() const { return source_; }
  std::string TypeName() const override { return "TemplateInfo"; }

 private:
  std::shared_ptr<const Template> source_;
};

}  // namespace engine
