// LocalizedText: fills the Text on its object with the current language's
// text of a term key, and again whenever the language changes.
#pragma once

#include <string>

#include "engine/scene/component.h"

namespace dapple {

class LocalizedText : public engine::Component {
 public:
  std::string term;

  void OnEnable() override;
  void OnDisable() override;
  void Refresh();

 private:
  int listener_ = -1;
};

}  // namespace dapple
