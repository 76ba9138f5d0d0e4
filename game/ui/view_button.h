// ViewButton: binds the Button on its object to a named handler of the view
// above it ("OnClickStart"), with an optional whole-number argument (a coin
// pack index). Templates bind their buttons this way instead of in code.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace dapple {

class StackableView;

class ViewButton : public engine::Component {
 public:
  std::string handler;
  int argument = 0;

  void Awake() override;
  // What a click does; public so views and tests can trigger the same path.
  void Invoke();

 private:
  engine::Ref<StackableView> view_;
  bool reported_ = false;
};

}  // namespace dapple
