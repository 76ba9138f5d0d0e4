// DynamicPrice: a price label that shows the store's own localised price of
// its product each time it is shown, where the platform prices products; its
// authored text stays everywhere else.
#pragma once

#include <string>

#include "engine/scene/component.h"

namespace dapple {

class DynamicPrice : public engine::Component {
 public:
  std::string productId;

  void OnEnable() override;
};

}  // namespace dapple
