/*
 * Builds the three-entry promotion table on the first call and returns that same table by
 * reference afterwards.
 */
#include "game/ui/cross_promo.h"

namespace dapple {

const std::vector<Promo>& CrossPromo::promos() {
  static const std::vector<Promo> table = {
      {"Promo/rate", "adword1", ""},
      {"Promo/friends", "adword2", ""},
      {"Promo/cubes", "adword3", ""},
  };
  return table;
}

}  // namespace dapple
