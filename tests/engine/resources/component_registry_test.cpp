// ComponentRegistry: lookup, and the conversion of every supported field type
// from JSON, good and bad values alike.
#include "engine/resources/component_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/alloc_counter.h"
#include "resources_fixture.h"

namespace engine::testing {
namespace {

// Checks how JSON values reach component fields through the registry. RegisterAllTypes stores a
// setter per field name, and the table test looks each one up, runs it on a fresh component and
// compares the return value, the field and the error text. Reference fields work in two steps:
// assignment queues a closure in the context's deferred list, and the target is found when that
// closure runs. The registry is process-wide, so tests that need a type register it themselves,
// and doing so again replaces its fields.
enum class Mood { Calm = 0, Angry = 2 };

// One field of every supported type, set through the registry like a template would.
struct AllTypes : Component {
  bool b = false;
  int i = 0;
  float f = 0;
  double d = 0;
  // Not empty, so a refused value that wiped the string would show.
  std::string s = "unset";
  Vec2 v2{0};
  Vec3 v3{0};
  Vec4 v4{0};
  Quat q = math::Identity();
  // Alpha starts at 0, so the 1 expected after a three-number colour must come from the setter.
  Color c{0, 0, 0, 0};
  // Starts with an element so both outcomes can be seen: an accepted [] must empty it, a refused
  // value must leave the 9.
  std::vector<int> ints{9};
  std::vector<float> floats;
  std::vector<std::string> strings;
  std::vector<Vec3> points;
  Mood mood = Mood::Calm;
};

// Each member is bound to the name used in JSON. FindsRegisteredTypesOnly expects 15 fields, so
// adding one here means changing that number too, and adding rows to Cases().
void RegisterAllTypes() {
  ComponentRegistry::Main()
      .Register<AllTypes>("AllTypes")
      .Field("b", &AllTypes::b)
      .Field("i", &AllTypes::i)
      .Field("f", &AllTypes::f)
      .Field("d", &AllTypes::d)
      .Field("s", &AllTypes::s)
      .Field("v2", &AllTypes::v2)
      .Field("v3", &AllTypes::v3)
      .Field("v4", &AllTypes::v4)
      .Field("q", &AllTypes::q)
      .Field("c", &AllTypes::c)
      .Field("ints", &AllTypes::ints)
      .Field("floats", &AllTypes::floats)
      .Field("strings", &AllTypes::strings)
      .Field("points", &AllTypes::points)
      .Field("mood", &AllTypes::mood);
}

// Rotated vectors carry rounding error, so they are compared by distance rather than exactly.
bool Near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }
// The tolerance is finer than one 8-bit step (1/255, about 0.004), so a hex digit read wrongly by
// one still fails.
bool Near(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
         std::abs(a.a - b.a) < 1e-3f;
}

// One row of the table: the JSON text is parsed and given to the named field's setter, whose
// return value must equal `accepted`.
struct FieldCase {
  const char* field;
  const char* json;
  bool accepted;
  // Checks the component after the assignment (a refused value must leave the default).
  std::function<bool(const AllTypes&)> check;
};

// At namespace scope so the capture-free lambdas in Cases() can compare refused colours with it.
const AllTypes kDefaults;

// An int takes 3.0 because it is whole, but not 2.5, nor 5000000000, which is past the 32-bit
// limit of 2147483647. Four numbers for a rotation are x, y, z, w: 0.7071068 in the first and last
// place is a quarter turn about x, the same as Euler(90, 0, 0). Hex colours have two digits per
// channel, so 80 is 128 / 255; with six digits alpha is 1, with eight the last pair sets it.
std::vector<FieldCase> Cases() {
  return {
      {"b", "true", true, [](const AllTypes& t) { return t.b; }},
      {"b", "1", false, [](const AllTypes& t) { return !t.b; }},
      {"b", "\"true\"", false, [](const AllTypes& t) { return !t.b; }},
      {"i", "7", true, [](const AllTypes& t) { return t.i == 7; }},
      {"i", "-3", true, [](const AllTypes& t) { return t.i == -3; }},
      {"i", "3.0", true, [](const AllTypes& t) { return t.i == 3; }},
      {"i", "2.5", false, [](const AllTypes& t) { return t.i == 0; }},
      {"i", "5000000000", false, [](const AllTypes& t) { return t.i == 0; }},
      {"i", "\"7\"", false, [](const AllTypes& t) { return t.i == 0; }},
      {"f", "1.5", true, [](const AllTypes& t) { return t.f == 1.5f; }},
      {"f", "2", true, [](const AllTypes& t) { return t.f == 2.0f; }},
      {"f", "null", false, [](const AllTypes& t) { return t.f == 0; }},
      {"d", "0.25", true, [](const AllTypes& t) { return t.d == 0.25; }},
      {"d", "[1]", false, [](const AllTypes& t) { return t.d == 0; }},
      {"s", "\"hi\"", true, [](const AllTypes& t) { return t.s == "hi"; }},
      {"s", "5", false, [](const AllTypes& t) { return t.s == "unset"; }},
      {"v2", "[1, 2]", true, [](const AllTypes& t) { return t.v2 == Vec2(1, 2); }},
      {"v2", "[1]", false, [](const AllTypes& t) { return t.v2 == Vec2(0); }},
      {"v3", "[1, 2, 3]", true, [](const AllTypes& t) { return t.v3 == Vec3(1, 2, 3); }},
      {"v3", "[1, 2]", false, [](const AllTypes& t) { return t.v3 == Vec3(0); }},
      {"v3", "[1, \"a\", 3]", false, [](const AllTypes& t) { return t.v3 == Vec3(0); }},
      {"v3", "{\"x\": 1}", false, [](const AllTypes& t) { return t.v3 == Vec3(0); }},
      {"v4", "[1, 2, 3, 4]", true, [](const AllTypes& t) { return t.v4 == Vec4(1, 2, 3, 4); }},
      {"v4", "[1, 2, 3]", false, [](const AllTypes& t) { return t.v4 == Vec4(0); }},
      // Euler degrees: a quarter turn about y takes forward to right.
      {"q", "[0, 90, 0]", true, [](const AllTypes& t) { return Near(t.q * math::kForward, math::kRight); }},
      {"q", "[0, 0, 0, 2]", true, [](const AllTypes& t) { return Near(t.q * math::kRight, math::kRight); }},
      {"q", "[0.7071068, 0, 0, 0.7071068]", true,
       [](const AllTypes& t) { return Near(t.q * math::kUp, math::Euler(90, 0, 0) * math::kUp); }},
      {"q", "[0, 0, 0, 0]", false, [](const AllTypes& t) { return t.q == math::Identity(); }},
      {"q", "[1, 2]", false, [](const AllTypes& t) { return t.q == math::Identity(); }},
      {"c", "[1, 0, 0]", true, [](const AllTypes& t) { return Near(t.c, Color(1, 0, 0, 1)); }},
      {"c", "[0, 0, 1, 0.5]", true, [](const AllTypes& t) { return Near(t.c, Color(0, 0, 1, 0.5f)); }},
      {"c", "\"#FF8000\"", true, [](const AllTypes& t) { return Near(t.c, Color(1, 128 / 255.0f, 0, 1)); }},
      {"c", "\"#00000080\"", true, [](const AllTypes& t) { return Near(t.c, Color(0, 0, 0, 128 / 255.0f)); }},
      {"c", "\"#GG0000\"", false, [](const AllTypes& t) { return t.c == kDefaults.c; }},
      {"c", "\"red\"", false, [](const AllTypes& t) { return t.c == kDefaults.c; }},
      {"c", "[1, 0]", false, [](const AllTypes& t) { return t.c == kDefaults.c; }},
      {"ints", "[1, 2, 3]", true, [](const AllTypes& t) { return t.ints == std::vector<int>{1, 2, 3}; }},
      {"ints", "[]", true, [](const AllTypes& t) { return t.ints.empty(); }},
      // A bad element leaves the whole field as it was.
      {"ints", "[1, \"x\"]", false, [](const AllTypes& t) { return t.ints == std::vector<int>{9}; }},
      {"ints", "5", false, [](const AllTypes& t) { return t.ints == std::vector<int>{9}; }},
      {"floats", "[0.5, 1]", true, [](const AllTypes& t) { return t.floats == std::vector<float>{0.5f, 1.0f}; }},
      {"floats", "[true]", false, [](const AllTypes& t) { return t.floats.empty(); }},
      {"strings", "[\"a\", \"b\"]", true,
       [](const AllTypes& t) { return t.strings == std::vector<std::string>{"a", "b"}; }},
      {"strings", "[1]", false, [](const AllTypes& t) { return t.strings.empty(); }},
      {"points", "[[1, 2, 3], [4, 5, 6]]", true,
       [](const AllTypes& t) { return t.points == std::vector<Vec3>{Vec3(1, 2, 3), Vec3(4, 5, 6)}; }},
      {"points", "[[1, 2]]", false, [](const AllTypes& t) { return t.points.empty(); }},
      {"mood", "2", true, [](const AllTypes& t) { return t.mood == Mood::Angry; }},
      {"mood", "\"Angry\"", false, [](const AllTypes& t) { return t.mood == Mood::Calm; }},
  };
}

TEST(ComponentRegistryTest, FindsRegisteredTypesOnly) {
  RegisterAllTypes();
  const auto* info = ComponentRegistry::Main().Find("AllTypes");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "AllTypes");
  EXPECT_EQ(info->fields.size(), 15u);
  EXPECT_TRUE(ComponentRegistry::Main().Has("AllTypes"));
  EXPECT_FALSE(ComponentRegistry::Main().Has("Nope"));
  // The factory returns a smart pointer to a base type, so the cast is what proves an AllTypes was
  // made.
  auto made = info->factory();
  EXPECT_NE(dynamic_cast<AllTypes*>(made.get()), nullptr);
}

TEST(ComponentRegistryTest, RegisteringAgainReplacesTheFields) {
  ComponentRegistry::Main().Register<AllTypes>("Twice").Field("i", &AllTypes::i);
  const auto* first = ComponentRegistry::Main().Find("Twice");
  ComponentRegistry::Main().Register<AllTypes>("Twice").Field("f", &AllTypes::f);
  const auto* second = ComponentRegistry::Main().Find("Twice");
  EXPECT_EQ(first, second);  // templates keep pointing at the same entry
  // The second registration starts from an empty field list instead of adding to the first.
  EXPECT_EQ(second->fields.count("i"), 0u);
  EXPECT_EQ(second->fields.count("f"), 1u);
}

TEST(ComponentRegistryTest, FieldAssignmentTable) {
  RegisterAllTypes();
  const auto* info = ComponentRegistry::Main().Find("AllTypes");
  ASSERT_NE(info, nullptr);
  for (const FieldCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    // A new target and context per row, so neither a value nor an error from an earlier row can
    // make this one pass.
    AllTypes target;
    FieldContext ctx;
    const auto setter = info->fields.find(c.field);
    ASSERT_NE(setter, info->fields.end());
    // The context has no root or deferred list; that is enough here because no field in the table
    // is a reference.
    const bool accepted = setter->second(target, nlohmann::json::parse(c.json), ctx);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_TRUE(c.check(target));
    // A refusal says what was expected.
    if (!c.accepted) {
      EXPECT_NE(ctx.error.find("expected"), std::string::npos) << ctx.error;
    }
  }
}

TEST(ComponentRegistryTest, RefusalNamesTheExpectedTypeAndTheValue) {
  bool flag = false;
  FieldContext ctx;
  // The JSON value is the string itself, not parsed text, so the message shows it in quotes as
  // JSON would.
  EXPECT_FALSE(ComponentRegistry::AssignField(flag, nlohmann::json("yes"), ctx));
  EXPECT_EQ(ctx.error, "expected bool, got \"yes\"");
}

TEST(ComponentRegistryTest, ReferenceFieldsWantAPathString) {
  Scene scene;
  // The scene is a local, so the active pointer is cleared at the end of the test, before the
  // scene is destroyed.
  Scene::SetActive(&scene);
  GameObject* root = GameObject::Create(scene, "root");
  GameObject* child = GameObject::Create(scene, "anchor", &root->transform());
  GameObject* leaf = GameObject::Create(scene, "default", &child->transform());

  // The context only points at this list, so it has to outlive the assignments and the pass that
  // runs it.
  std::vector<std::function<void()>> deferred;
  FieldContext ctx;
  ctx.root = root;
  ctx.owner = root;
  ctx.deferred = &deferred;

  // The last one starts out set, so that clearing it by null can be seen.
  Ref<GameObject> a, b, c, d(root);
  EXPECT_FALSE(ComponentRegistry::AssignField(a, nlohmann::json(5), ctx));
  EXPECT_TRUE(ComponentRegistry::AssignField(a, nlohmann::json(""), ctx));
  // The path is walked by name from the root: first its child "anchor", then that object's child
  // "default".
  EXPECT_TRUE(ComponentRegistry::AssignField(b, nlohmann::json("anchor/default"), ctx));
  EXPECT_TRUE(ComponentRegistry::AssignField(c, nlohmann::json("."), ctx));
  EXPECT_TRUE(ComponentRegistry::AssignField(d, nlohmann::json(nullptr), ctx));
  // Nothing resolves until the deferred pass.
  EXPECT_FALSE(a);
  // The refused number and the null queue nothing; the three strings queue one closure each.
  EXPECT_EQ(deferred.size(), 3u);
  // The closures write into a, b and c, so those fields must still be alive at this point.
  for (auto& fn : deferred) fn();
  EXPECT_EQ(a.Get(), root);
  EXPECT_EQ(b.Get(), leaf);
  EXPECT_EQ(c.Get(), root);
  EXPECT_FALSE(d);  // null clears the field at once
  Scene::SetActive(nullptr);
}

TEST(ComponentRegistryTest, AReferenceQueuedAgainTakesNoHeap) {
  Scene scene;
  Scene::SetActive(&scene);
  GameObject* root = GameObject::Create(scene, "root");
  GameObject* anchor = GameObject::Create(scene, "anchor", &root->transform());
  GameObject* leaf = GameObject::Create(scene, "default", &anchor->transform());
  // As a template keeps them: the value and the field's name outlive the build.
  const nlohmann::json path("anchor/default");
  // Too long for the usual inline buffer of std::string, so copying it for each reference would
  // show up in the allocation count.
  const std::string where = "Floors/a_long_template: Door.target";
  std::vector<std::function<void()>> deferred;
  // Room up front, and clear() in the loop keeps the capacity, so the list itself doesn't allocate
  // while being counted.
  deferred.reserve(4);
  FieldContext ctx;
  ctx.root = root;
  ctx.owner = root;
  ctx.deferred = &deferred;
  ctx.where = &where;
  for (int copy = 0; copy < 3; ++copy) {
    // A new field per copy, as in a fresh build. Its closure has to run before the end of the
    // iteration, when the field goes away.
    Ref<GameObject> target;
    // The count spans queueing, resolving and clearing, so a closure whose captures outgrow the
    // inline storage of std::function would fail the test.
    const uint64_t before = AllocCounter::Count();
    ASSERT_TRUE(ComponentRegistry::AssignField(target, path, ctx));
    for (auto& fn : deferred) fn();
    deferred.clear();
    // The first one makes the room the later ones use.
    if (copy > 0) {
      EXPECT_EQ(AllocCounter::Count() - before, 0u) << "copy " << copy;
    }
    // Resolving must still reach the leaf each time, so skipping the work can't pass for saving
    // the heap.
    EXPECT_EQ(target.Get(), leaf);
  }
  Scene::SetActive(nullptr);
}

}  // namespace
}  // namespace engine::testing
