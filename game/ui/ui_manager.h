// UIManager: the one interface manager. It keeps the registry of view
// templates keyed by view type, makes a fresh copy of a template for every
// push, owns the UIStack on its own scene object and the shared backdrop.
// At start-up every direct child carrying a StackableView becomes the
// (inactive) template of its view type and moves into an inactive holder;
// pushed copies become the manager's children.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/core/singleton.h"
#include "game/ui/stackable_view.h"
#include "game/ui/ui_push_flags.h"
#include "game/ui/ui_stack.h"

namespace dapple {

class UIManager : public Singleton<UIManager> {
 public:
  // The inactive child that holds the registered templates.
  static constexpr const char* kTemplateHolderName = "templates";

  // Backdrop panel some views show behind themselves; inactive at start.
  engine::Ref<engine::GameObject> background;
  engine::Ref<UIStack> stack;

  void Awake() override;

  // Registers `o` as the template of view type `t`; a live entry for `t` is
  // replaced with a warning.
  static void RegisterUI(engine::GameObject* o, const std::type_info& t);
  template <class T>
  static void RegisterUI(engine::GameObject* o) {
    RegisterUI(o, typeid(T));
  }
  // Builds the template at resource `path` (inactive, among the manager's templates) and registers it under T.
  template <class T>
  static void RegisterUI(const std::string& path) {
    if (engine::GameObject* o = LoadTemplateObject(path)) RegisterUI(o, typeid(T));
  }
  static bool IsRegistered(const std::type_info& t);

  // A fresh copy of T's template, or null when T is not registered.
  template <class T>
  T* Create() {
    engine::GameObject* copy = CreateCopy(typeid(T));
    if (!copy) return nullptr;
    T* view = copy->GetComponent<T>();
    if (!view) DiscardCopy(copy, typeid(T));
    return view;
  }

  // Creates T and pushes it; its OnStackPush has run when this returns, so
  // callers configure it (Init) afterwards. Null (logged) when T is not registered.
  template <class T>
  T* PushView(UIPushFlags flags) {
    T* view = Create<T>();
    if (!view) {
      engine::Log::Error("[UIManager] cannot push " + engine::Component::ShortTypeName(typeid(T)) +
                         ": no view template registered for it");
      return nullptr;
    }
    if (UIStack* s = stack.Get()) s->Push(view, KeepsTop(flags));
    return view;
  }
  void PopView();
  void PopAllViews();

  void ShowBackground();
  void HideBackground();

 private:
  using Table = std::unordered_map<std::type_index, engine::Ref<engine::GameObject>>;
  static Table& uiTable();
  static engine::GameObject* LoadTemplateObject(const std::string& path);
  engine::GameObject* CreateCopy(const std::type_info& t);
  static void DiscardCopy(engine::GameObject* copy, const std::type_info& t);
  engine::GameObject* templateHolder();

  engine::Ref<engine::GameObject> templates_;
};

}  // namespace dapple
