/*
 * Replaces the label's text on each enable with the store service's price; without a service,
 * product id or price, the existing text stays.
 */
#include "game/ui/dynamic_price.h"

#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/view_services.h"

namespace dapple {

void DynamicPrice::OnEnable() {
  ViewServices& services = ViewServices::Main();
  if (!services.productPrice || productId.empty()) return;
  const std::string price = services.productPrice(productId);
  if (price.empty()) return;
  if (engine::Text* label = GetComponent<engine::Text>()) label->SetText(price);
}

}  // namespace dapple
