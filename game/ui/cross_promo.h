// CrossPromo: the fixed table of promotions. This game has no sister products
// to advertise, so the three entries point at the game itself (rating it,
// telling friends, news of cubes) and carry no link until there is a store
// page to open. The end-of-run screen does not show them.
#pragma once

#include <string>
#include <vector>

namespace dapple {

struct Promo {
  std::string icon;  // resource path "Promo/<product word>"
  std::string desc;  // term key
  std::string url;   // store or download link; empty when there is none
};

class CrossPromo {
 public:
  static const std::vector<Promo>& promos();
};

}  // namespace dapple
