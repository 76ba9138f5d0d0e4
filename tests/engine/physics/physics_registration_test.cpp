// Template registration of the physics components.
#include <nlohmann/json.hpp>

#include "engine/physics/physics_registration.h"
#include "engine/resources/component_registry.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Applies one field through the registry, as a template would.
bool SetField(Component& c, const std::string& type, const std::string& field, const nlohmann::json& value) {
  // The lookup works only after registration. An unknown type, an unknown field and a refused
  // value all return false, so a failed expectation does not tell which of them happened.
  const ComponentRegistry::TypeInfo* info = ComponentRegistry::Main().Find(type);
  if (!info) return false;
  auto it = info->fields.find(field);
  if (it == info->fields.end()) return false;
  // The fields set in these tests are plain numbers, flags and vectors, so a default context is
  // enough.
  FieldContext context;
  return it->second(c, value, context);
}

TEST(PhysicsRegistration, TypesAndFieldsAreSettableFromTemplates) {
  RegisterPhysicsComponents();
  const ComponentRegistry& registry = ComponentRegistry::Main();
  // This is an assertion rather than an expectation because the Find results below are
  // dereferenced without a null check.
  for (const char* type : {"BoxCollider", "SphereCollider", "Rigidbody"}) ASSERT_TRUE(registry.Has(type)) << type;

  // The factory yields a component that belongs to no game object. The unique_ptr owns it, and the
  // cast pointer below only borrows it.
  std::unique_ptr<Component> made = registry.Find("BoxCollider")->factory();
  auto* box = dynamic_cast<BoxCollider*>(made.get());
  ASSERT_NE(box, nullptr);
  // The braces build a JSON array of three numbers, the form in which a vector field is given.
  EXPECT_TRUE(SetField(*box, "BoxCollider", "center", {0, 0.5, 0}));
  EXPECT_TRUE(SetField(*box, "BoxCollider", "size", {1, 2, 3}));
  EXPECT_TRUE(SetField(*box, "BoxCollider", "isTrigger", true));
  EXPECT_EQ(box->center(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(box->size(), Vec3(1, 2, 3));
  EXPECT_TRUE(box->isTrigger());
  EXPECT_FALSE(SetField(*box, "BoxCollider", "size", "big")) << "a wrong value is refused";

  // Assigning to made destroys the box collider, so box must not be used from here on. The same
  // happens to sphere at the next assignment.
  made = registry.Find("SphereCollider")->factory();
  auto* sphere = dynamic_cast<SphereCollider*>(made.get());
  ASSERT_NE(sphere, nullptr);
  EXPECT_TRUE(SetField(*sphere, "SphereCollider", "radius", 0.25));
  EXPECT_FLOAT_EQ(sphere->radius(), 0.25f);

  made = registry.Find("Rigidbody")->factory();
  auto* body = dynamic_cast<Rigidbody*>(made.get());
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(SetField(*body, "Rigidbody", "useGravity", false));
  EXPECT_TRUE(SetField(*body, "Rigidbody", "isKinematic", true));
  // The mass arrives as a JSON integer, so the setter has to accept whole numbers for a float
  // field.
  EXPECT_TRUE(SetField(*body, "Rigidbody", "mass", 3));
  EXPECT_TRUE(SetField(*body, "Rigidbody", "angularVelocity", {0, 5, 0}));
  EXPECT_FALSE(body->useGravity);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FLOAT_EQ(body->mass, 3);
  EXPECT_EQ(body->angularVelocity, Vec3(0, 5, 0));
}

}  // namespace
}  // namespace physics_test
