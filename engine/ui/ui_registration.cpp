// RegisterUiComponents: template names and fields of the UI components.
#include "engine/ui/ui_registration.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/resources/component_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_model_view.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

using json = nlohmann::json;

// An enumeration field written as its name.
template <class E, size_t N>
bool ParseEnum(const json& value, const std::array<std::string_view, N>& names, E& out) {
  // The position of the name in the table is cast straight to the enumeration, so each table must
  // list its names in enumerator order. The match is exact, including case. On failure the output
  // keeps its old value.
  if (!value.is_string()) return false;
  const std::string text = value.get<std::string>();
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == text) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

constexpr std::array<std::string_view, 9> kAlignmentNames = {
    "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
// Follows UiImage::FillMethod, where None is 0 and Radial360 is 3.
constexpr std::array<std::string_view, 4> kFillMethodNames = {"None", "Horizontal", "Vertical", "Radial360"};
// Follows UiImage::FillOrigin: "Top" is found at index 2, which is FillOrigin::Top.
constexpr std::array<std::string_view, 4> kFillOriginNames = {"Bottom", "Right", "Top", "Left"};
constexpr std::array<std::string_view, 2> kScaleModeNames = {"ConstantPixelSize", "ScaleWithScreenSize"};

// A component reference written as a path: "" or "." the template root, "a/b" below it,
// "/Root/a" from a scene root. Resolved once the whole tree exists.
template <class Owner, class C>
bool SetComponentRef(Owner& owner, const json& value, FieldContext& ctx, void (*assign)(Owner&, C*)) {
  // The result reports only whether the value is a string. A path that leads nowhere shows up
  // later, as a warning from the resolver.
  if (!value.is_string()) return false;
  const std::string path = value.get<std::string>();
  Ref<Owner> weak(&owner);
  // The closure copies the path, the root and the assign function, because it may run after this
  // call has returned. The owner is held through a Ref, so if it has been destroyed by then the
  // resolver does nothing.
  auto resolve = [weak, path, root = ctx.root, assign] {
    Owner* o = weak.Get();
    if (!o) return;
    GameObject* target = nullptr;
    // The empty path has to be tested first, since front() must not be called on an empty string.
    if (path.empty() || path == ".") target = root;
    else if (path.front() == '/') target = Scene::Active() ? Scene::Active()->FindIncludingInactive(path) : nullptr;
    else if (root) target = root->Find(path);
    // A missing object and an object without the wanted component end in the same warning, and the
    // owner's reference is left as it was.
    C* component = target ? target->GetComponent<C>() : nullptr;
    if (!component) {
      Log::Warning("UI: reference '" + path + "' of " + o->TypeName() + " on '" + o->gameObject()->Path() +
                   "' not found");
      return;
    }
    assign(*o, component);
  };
  // With a deferred list the lookup waits until the list is run, so a path may name an object
  // created later. Without one it runs at once and finds only what exists already.
  if (ctx.deferred) ctx.deferred->push_back(resolve);
  else resolve();
  return true;
}

}  // namespace

// Plain members are bound with Field. Setter is used where the JSON value needs converting,
// checking or looking up, and its lambda returns false to refuse a value.
void RegisterUiComponents() {
  ComponentRegistry& registry = ComponentRegistry::Main();

  registry.Register<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("sortOrder", &Canvas::sortOrder)
      .Setter("scaleMode", [](Canvas& c, const json& v, FieldContext&) {
        return ParseEnum(v, kScaleModeNames, c.scaleMode);
      });

  registry.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);

  registry.Register<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);

  // Has no fields: an enabled RectMask on an object is all UiSystem looks for when it clips.
  registry.Register<RectMask>("RectMask");

  registry.Register<Text>("Text")
      .Field<Color>("color", &Text::color)
      .Field<bool>("raycastTarget", &Text::raycastTarget)
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("wrap", &Text::wrap)
      .Field("bestFit", &Text::bestFit)
      .Field("minFontSize", &Text::minFontSize)
      .Field("lineSpacing", &Text::lineSpacing)
      .Setter("alignment", [](Text& t, const json& v, FieldContext&) {
        return ParseEnum(v, kAlignmentNames, t.alignment);
      });

  // color and raycastTarget are declared in UiGraphic, so &UiImage::color has the type Color
  // UiGraphic::*. Naming the value type lets the pointer convert to a member of UiImage.
  registry.Register<UiImage>("UiImage")
      .Field<Color>("color", &UiImage::color)
      .Field<bool>("raycastTarget", &UiImage::raycastTarget)
      .Field("uvRect", &UiImage::uvRect)
      .Field("fillAmount", &UiImage::fillAmount)
      .Field("fillClockwise", &UiImage::fillClockwise)
      .Field("preserveAspect", &UiImage::preserveAspect)
      .Setter("fillMethod", [](UiImage& i, const json& v, FieldContext&) {
        // An unknown name is refused and the fill method stays as it was.
        return ParseEnum(v, kFillMethodNames, i.fillMethod);
      })
      .Setter("fillOrigin", [](UiImage& i, const json& v, FieldContext&) {
        return ParseEnum(v, kFillOriginNames, i.fillOrigin);
      })
      .Setter("sprite", [](UiImage& i, const json& v, FieldContext&) {
        if (!v.is_string()) return false;
        // Assigned directly and not through SetSprite, which would also reset uvRect to the full
        // image. This way sprite and uvRect can come in either order in a template.
        i.sprite = UiSystem::Main().LoadSprite(v.get<std::string>());
        return true;  // a missing sprite is logged by the loader and drawn as plain colour
      });

  // The texture isn't a template field, as Sync creates and assigns it. raycastTarget isn't listed
  // either; the constructor turns it off.
  registry.Register<UiModelView>("UiModelView")
      .Field<Color>("color", &UiModelView::color)
      .Field("pixelsPerUnit", &UiModelView::pixelsPerUnit)
      .Field("lightColor", &UiModelView::lightColor)
      .Field("ambientColor", &UiModelView::ambientColor)
      .Field("lightDirection", &UiModelView::lightDirection);

  registry.Register<Button>("Button")
      .Field<bool>("interactable", &Button::interactable)
      .Field<Color>("normalColor", &Button::normalColor)
      .Field<Color>("pressedColor", &Button::pressedColor)
      .Field<Color>("disabledColor", &Button::disabledColor)
      .Setter("targetGraphic", [](Button& b, const json& v, FieldContext& ctx) {
        // A lambda without captures converts to the plain function pointer SetComponentRef takes,
        // but only because both template arguments are written out; they couldn't be deduced from
        // a lambda.
        return SetComponentRef<Button, UiGraphic>(b, v, ctx, [](Button& o, UiGraphic* g) { o.SetTargetGraphic(g); });
      });

  registry.Register<Toggle>("Toggle")
      .Field<bool>("interactable", &Toggle::interactable)
      .Field<Color>("normalColor", &Toggle::normalColor)
      .Field<Color>("pressedColor", &Toggle::pressedColor)
      .Field<Color>("disabledColor", &Toggle::disabledColor)
      .Setter("isOn", [](Toggle& t, const json& v, FieldContext&) {
        // Only a JSON boolean is accepted; 0, 1 or "true" as a string is refused and the toggle
        // keeps its state.
        if (!v.is_boolean()) return false;
        t.SetIsOnWithoutNotify(v.get<bool>());
        return true;
      })
      .Setter("targetGraphic", [](Toggle& t, const json& v, FieldContext& ctx) {
        return SetComponentRef<Toggle, UiGraphic>(t, v, ctx, [](Toggle& o, UiGraphic* g) { o.SetTargetGraphic(g); });
      })
      .Setter("graphic", [](Toggle& t, const json& v, FieldContext& ctx) {
        // Resolved like targetGraphic but handed to SetGraphic, so a toggle can refer to two
        // different graphics.
        return SetComponentRef<Toggle, UiGraphic>(t, v, ctx, [](Toggle& o, UiGraphic* g) { o.SetGraphic(g); });
      });

  registry.Register<ScrollView>("ScrollView")
      .Field("scrollingEnabled", &ScrollView::scrollingEnabled)
      .Field("elastic", &ScrollView::elastic)
      .Field("elasticity", &ScrollView::elasticity)
      .Field("inertia", &ScrollView::inertia)
      .Field("decelerationRate", &ScrollView::decelerationRate)
      .Field("clipViewport", &ScrollView::clipViewport)
      .Setter("content", [](ScrollView& s, const json& v, FieldContext& ctx) {
        // The target must have a RectTransform. If it has none, content isn't assigned and the
        // resolver logs a warning.
        return SetComponentRef<ScrollView, RectTransform>(s, v, ctx,
                                                          [](ScrollView& o, RectTransform* r) { o.content = r; });
      })
      .Setter("viewport", [](ScrollView& s, const json& v, FieldContext& ctx) {
        // Resolved separately from content, so one of the two may fail without affecting the
        // other.
        return SetComponentRef<ScrollView, RectTransform>(s, v, ctx,
                                                          [](ScrollView& o, RectTransform* r) { o.viewport = r; });
      });
}

}  // namespace engine
