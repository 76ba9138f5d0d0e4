/*
 * Enters the effect components into the main component registry under fixed names, with setters
 * for the fields a template may fill. Templates refer to these strings, so renaming one breaks the
 * templates that use it.
 */
#include "game/presentation/presentation_registration.h"

#include <nlohmann/json.hpp>

#include "engine/render/material.h"
#include "engine/resources/component_registry.h"
#include "game/presentation/effect_runner.h"
#include "game/presentation/object_effects.h"
#include "game/presentation/pattern_background.h"

namespace dapple {

namespace {
// A shared material by name; an unknown name warns once and leaves the field empty.
template <class T>
auto MaterialField(engine::Ref<engine::Material> T::*member) {
  // The member pointer is captured by value because the setter outlives this call.
  return [member](T& c, const nlohmann::json& v, engine::FieldContext&) {
    // Returning false reports a value of the wrong type and leaves the field unchanged.
    if (!v.is_string()) return false;
    c.*member = engine::Materials::Get(v.get<std::string>());
    return true;
  };
}
}  // namespace

void RegisterPresentationComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  registry.Register<EffectRunner>("EffectRunner").Setter("shockMat", MaterialField(&EffectRunner::shockMat));
  registry.Register<Shockwave>("Shockwave").Setter("mat", MaterialField(&Shockwave::mat));
  registry.Register<FacingCamera>("FacingCamera");
  registry.Register<TextBubble>("TextBubble");
  // The target is not a template field; it has to be given at run time, for instance through Init.
  registry.Register<TrackObject>("TrackObject")
      .Field("trackX", &TrackObject::trackX)
      .Field("trackY", &TrackObject::trackY)
      .Field("trackZ", &TrackObject::trackZ)
      .Field("offset", &TrackObject::offset)
      .Field("mode", &TrackObject::mode);
  registry.Register<PatternBackground>("PatternBackground");
  registry.Register<ParticleAutoDestruct>("ParticleAutoDestruct");
}

}  // namespace dapple
