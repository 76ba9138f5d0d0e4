/*
 * Maps each concrete view class to its template object and hands out copies of those templates.
 * Awake fills the table from the manager's children, RegisterUI adds or replaces entries, and
 * CreateCopy reads them when Create in the header wants a view; DiscardCopy removes a copy that
 * lacks the requested view. Popping and the backdrop go through references that may be null, and
 * then do nothing.
 */
#include "game/ui/ui_manager.h"

#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"

namespace dapple {

// The function-local static is shared by every manager and outlives a scene, so its references can
// go stale: finding a key is not enough, the reference must be checked too.
UIManager::Table& UIManager::uiTable() {
  static Table table;
  return table;
}

void UIManager::Awake() {
  stack = gameObject()->AddComponent<UIStack>();
  if (engine::GameObject* b = background.Get()) b->SetActive(false);
  // Taken before the loop, because the body moves children out of this object and may add the
  // holder to it.
  const engine::ObjectList children = gameObject()->children();
  for (engine::GameObject* child : children) {
    StackableView* view = child->GetComponent<StackableView>();
    if (!view) continue;
    child->SetActive(false);
    // Templates wait in a container of their own, so a path such as
    // "UIRoot/PreviewUI/startButton" names the live view, not its template.
    child->transform().SetParent(&templateHolder()->transform(), false);
    // typeid of the dereferenced pointer gives the most derived class, so the key is PreviewUI,
    // for instance, and not StackableView. A lookup by a base class does not find it.
    RegisterUI(child, typeid(*view));
  }
}

engine::GameObject* UIManager::templateHolder() {
  if (engine::GameObject* holder = templates_.Get()) return holder;
  engine::GameObject* holder = engine::GameObject::Create(*gameObject()->scene(), kTemplateHolderName, &transform());
  holder->SetActive(false);
  holder->transform().SetAsFirstSibling();
  templates_ = holder;
  return holder;
}

void UIManager::RegisterUI(engine::GameObject* o, const std::type_info& t) {
  if (!o) {
    engine::Log::Warning("[UIManager] RegisterUI: no template object for " + engine::Component::ShortTypeName(t));
    return;
  }
  Table& table = uiTable();
  auto it = table.find(std::type_index(t));
  // An entry whose template is gone (an earlier scene) is no registration to overwrite.
  if (it != table.end() && it->second.Get() && it->second.Get() != o) {
    engine::Log::Warning("overwriting registered UI for key: " + engine::Component::ShortTypeName(t));
  }
  table[std::type_index(t)] = o;
}

bool UIManager::IsRegistered(const std::type_info& t) {
  const Table& table = uiTable();
  auto it = table.find(std::type_index(t));
  return it != table.end() && it->second.Alive();
}

engine::GameObject* UIManager::LoadTemplateObject(const std::string& path) {
  UIManager* manager = Inst();
  engine::GameObject* o = engine::Resources::Instantiate(path, &manager->templateHolder()->transform());
  if (!o) return nullptr;  // Resources has said why
  o->SetActive(false);
  return o;
}

engine::GameObject* UIManager::CreateCopy(const std::type_info& t) {
  const Table& table = uiTable();
  auto it = table.find(std::type_index(t));
  if (it == table.end()) return nullptr;
  engine::GameObject* source = it->second.Get();
  // A template already marked for destruction counts as missing.
  if (!source || source->destroyRequested()) return nullptr;
  return engine::Resources::Instantiate(source);
}

void UIManager::DiscardCopy(engine::GameObject* copy, const std::type_info& t) {
  engine::Log::Error("[UIManager] the template registered for " + engine::Component::ShortTypeName(t) +
                     " does not carry that view");
  copy->scene()->Destroy(copy);
}

void UIManager::PopView() {
  if (UIStack* s = stack.Get()) s->Pop();
}

void UIManager::PopAllViews() {
  if (UIStack* s = stack.Get()) s->PopAll();
}

void UIManager::ShowBackground() {
  engine::GameObject* b = background.Get();
  if (!b) return;
  b->SetActive(true);
  if (auto* rect = b->GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0, 0};
  const engine::Vec3 p = b->transform().localPosition();
  // Push places views at local z 0, the backdrop goes to 300. x and y are read back and kept: (12,
  // 5, 0) becomes (12, 5, 300).
  b->transform().SetLocalPosition({p.x, p.y, 300});
}

void UIManager::HideBackground() {
  if (engine::GameObject* b = background.Get()) b->SetActive(false);
}

}  // namespace dapple
