// Templates: building object trees from JSON, references, nesting, the cycle
// guard, how broken templates fail, and cloning instances.
#include "engine/resources/template.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/resources/template_info.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object_blocks.h"
#include "resources_fixture.h"

namespace engine::testing {
namespace {

// Checks how JSON templates turn into object trees, how broken ones fail, and how live instances
// are cloned. A typical test writes its files, instantiates through Resources, then inspects the
// objects and the captured log. Probe copies its fields in Awake, which proves that values and
// references were in place by then. Log lines are counted as well as read, because templates and
// their failures are cached and must not be reported again; a test that repairs a failed file
// therefore calls Clear first. Near allows a distance of 1e-4, as poses pass through float
// arithmetic.
bool Near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }

using TemplateTest = ResourcesTest;

TEST_F(TemplateTest, BuildsTheTreeWithFieldsSetBeforeAwake) {
  // Mixes the accepted forms: a layer by name or by number, a scale as one number or per axis, and
  // a component's "enabled" beside its registered fields.
  assets.Write("Floors/tree_01", R"({
    "name": "tree_01", "layer": "Water", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
    "components": [ {"type": "Probe", "count": 5, "label": "trunk"},
                    {"type": "Spinner", "enabled": false, "rate": 1.5, "tint": "#FF0000"} ],
    "children": [
      {"name": "anchor", "position": [0, 1, 0], "scale": [1, 2, 3],
       "children": [ {"name": "default", "components": [ {"type": "Probe", "count": 7} ]} ]},
      {"name": "hidden", "active": false, "layer": 0, "components": [ {"type": "Probe", "count": 9} ]}
    ]
  })");
  GameObject* root = Resources::Instantiate("Floors/tree_01");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "tree_01");
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(root->layer(), 4);
  EXPECT_TRUE(Near(root->transform().localPosition(), Vec3(1, 2, 3)));
  // The rotation is in degrees: a turn of 90 about Y takes forward to right.
  EXPECT_TRUE(Near(root->transform().forward(), math::kRight));
  EXPECT_TRUE(Near(root->transform().localScale(), Vec3(2)));
  ASSERT_EQ(root->children().size(), 2u);

  auto* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->awoken);
  EXPECT_EQ(probe->countAtAwake, 5);
  EXPECT_EQ(probe->labelAtAwake, "trunk");
  EXPECT_EQ(probe->enables, 1);
  auto* spinner = root->GetComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_FALSE(spinner->enabled());
  EXPECT_EQ(spinner->rate, 1.5f);
  // A colour written with six hex digits gets full alpha.
  EXPECT_EQ(spinner->tint, Color(1, 0, 0, 1));

  GameObject* anchor = root->Find("anchor");
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->layer(), 4);  // layer comes from the parent when not given
  EXPECT_TRUE(Near(anchor->transform().localScale(), Vec3(1, 2, 3)));
  GameObject* leaf = root->Find("anchor/default");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetComponent<Probe>()->countAtAwake, 7);
  // The leaf saw its final world position in Awake: parents were placed first.
  EXPECT_TRUE(Near(leaf->GetComponent<Probe>()->positionAtAwake, leaf->transform().position()));

  GameObject* hidden = root->Find("hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->layer(), 0);
  EXPECT_FALSE(hidden->activeSelf());
  auto* sleeper = hidden->GetComponent<Probe>();
  EXPECT_EQ(sleeper->count, 9);
  EXPECT_FALSE(sleeper->awoken);  // Awake waits until the object is activated
  // Activating the object runs the delayed Awake within this call. countAtAwake starts at -1, so
  // the 9 below shows that the field had been set before.
  hidden->SetActive(true);
  EXPECT_TRUE(sleeper->awoken);
  EXPECT_EQ(sleeper->countAtAwake, 9);

  // The JSON lists no TemplateInfo: building adds it to the root and records the path there.
  auto* info = root->GetComponent<TemplateInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->path(), "Floors/tree_01");
}

TEST_F(TemplateTest, NameDefaultsToTheLastPathSegment) {
  // Neither object has a name. The root takes the last path segment without the extension, so
  // "Cubes/cat.json" gives "cat", while a nameless child becomes "GameObject".
  assets.Write("Cubes/cat", R"({"children": [{}]})");
  GameObject* root = Resources::Instantiate("Cubes/cat.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "cat");
  ASSERT_EQ(root->children().size(), 1u);
  EXPECT_EQ(root->children()[0]->name(), "GameObject");
}

TEST_F(TemplateTest, ReferencesResolveBeforeAwakeIncludingLaterSiblings) {
  // Reference paths start at the template's root, not at the object that carries the component.
  // Both "" and "." name that root, which is why the "." on second leads to the root's Probe.
  assets.Write("door", R"({
    "components": [ {"type": "Probe", "target": "", "partner": "frame/hinge"} ],
    "children": [
      {"name": "first", "components": [ {"type": "Probe", "target": "../nope", "partner": "second"} ]},
      {"name": "second", "components": [ {"type": "Probe", "target": "frame", "partner": "."} ]},
      {"name": "frame", "children": [ {"name": "hinge", "components": [ {"type": "Probe"} ]} ]}
    ]
  })");
  LogCapture log;
  GameObject* root = Resources::Instantiate("door");
  ASSERT_NE(root, nullptr);
  auto* rootProbe = root->GetComponent<Probe>();
  EXPECT_EQ(rootProbe->target.Get(), root);
  EXPECT_EQ(rootProbe->partner.Get(), root->Find("frame/hinge")->GetComponent<Probe>());
  EXPECT_TRUE(rootProbe->targetAtAwake);
  EXPECT_TRUE(rootProbe->partnerAtAwake);

  // First comes before second in the file, so references can be resolved only when the whole tree
  // exists, yet still before any Awake that reads them.
  auto* first = root->Find("first")->GetComponent<Probe>();
  EXPECT_EQ(first->partner.Get(), root->Find("second")->GetComponent<Probe>());  // a later sibling
  EXPECT_TRUE(first->partnerAtAwake);
  // A path that leads nowhere leaves the reference empty; the object and its other references are
  // still built.
  EXPECT_FALSE(first->target);

  auto* second = root->Find("second")->GetComponent<Probe>();
  EXPECT_EQ(second->target.Get(), root->Find("frame"));
  EXPECT_EQ(second->partner.Get(), rootProbe);

  // One line for the path that names nothing; none for the rest.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("Probe.target: no object at path '../nope'")) << log.Lines()[0].text;
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(TemplateTest, ReferenceToAnObjectWithoutTheComponentWarnsOnce) {
  assets.Write("lonely", R"({"components": [ {"type": "Probe", "partner": "empty"} ],
                             "children": [ {"name": "empty"} ]})");
  LogCapture log;
  GameObject* a = Resources::Instantiate("lonely");
  // Built a second time to show that the warning belongs to the template and is not repeated for
  // each instance.
  GameObject* b = Resources::Instantiate("lonely");
  ASSERT_TRUE(a && b);
  // Finding the object is not enough: partner refers to a Probe, and "empty" has none.
  EXPECT_FALSE(a->GetComponent<Probe>()->partner);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("object 'empty' has no Probe"));
}

TEST_F(TemplateTest, NestedTemplateWithOverrides) {
  // The key has its own name and position, so the three uses in the chest can override both, only
  // the name, or nothing.
  assets.Write("Floors/key", R"({"name": "key", "position": [5, 5, 5],
                                 "components": [ {"type": "Probe", "count": 3, "target": "glow"} ],
                                 "children": [ {"name": "glow"} ]})");
  assets.Write("Floors/chest", R"({"components": [ {"type": "Probe", "target": "lid/gold"} ],
                                   "children": [
                                     {"template": "Floors/key", "name": "gold", "position": [0, 1, 0]},
                                     {"name": "lid", "children": [ {"template": "Floors/key", "name": "gold"} ]},
                                     {"template": "Floors/key"}
                                   ]})");
  GameObject* chest = Resources::Instantiate("Floors/chest");
  ASSERT_NE(chest, nullptr);
  GameObject* gold = chest->Find("gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_TRUE(Near(gold->transform().localPosition(), Vec3(0, 1, 0)));
  // Two objects are called gold; the path decides between the one directly under the chest and the
  // one inside the lid.
  GameObject* lidGold = chest->Find("lid/gold");
  ASSERT_NE(lidGold, nullptr);
  EXPECT_TRUE(Near(lidGold->transform().localPosition(), Vec3(5, 5, 5)));  // not overridden
  ASSERT_NE(chest->Find("key"), nullptr);

  // References inside the nested template are relative to the nested root.
  EXPECT_EQ(gold->GetComponent<Probe>()->target.Get(), gold->Find("glow"));
  EXPECT_TRUE(gold->GetComponent<Probe>()->targetAtAwake);
  EXPECT_EQ(chest->GetComponent<Probe>()->target.Get(), lidGold);
  ASSERT_NE(gold->GetComponent<TemplateInfo>(), nullptr);
  EXPECT_EQ(gold->GetComponent<TemplateInfo>()->path(), "Floors/key");
  // Nested templates count with all their objects: the chest, the lid, and three keys with a glow
  // each make 1 + 1 + 3 * 2 = 8.
  EXPECT_EQ(Resources::LoadTemplate("Floors/chest")->objectCount(), 8u);
}

TEST_F(TemplateTest, BlocksCountedAheadServeThatManyCopiesWithoutTheHeap) {
  assets.Write("Floors/key", R"({"name": "key", "components": [ {"type": "Probe", "count": 3} ],
                                 "children": [ {"name": "glow", "components": [ {"type": "Spinner"} ]} ]})");
  assets.Write("Floors/chest", R"({"components": [ {"type": "Probe"}, {"type": "Spinner"} ],
                                   "children": [ {"template": "Floors/key", "name": "gold"},
                                                 {"name": "lid", "children": [ {"template": "Floors/key"} ]} ]})");
  auto chest = Resources::LoadTemplate("Floors/chest");
  ASSERT_NE(chest, nullptr);
  constexpr size_t kCopies = 3;
  object_blocks::Need need;
  chest->CountBlocks(need, kCopies);
  // The chest has 6 objects: itself, the lid, and two keys with a glow each. Three copies need 18
  // blocks; the check is "at least" because other allocations may fall into the same size class.
  EXPECT_GE(need.Wanted(sizeof(GameObject)), kCopies * chest->objectCount());
  // The holder's child list has its room already, so only the copies take blocks.
  GameObject* holder = GameObject::Create("holder");
  holder->Reserve(1, kCopies);
  // Stocks the blocks counted above. It has to run before the totals are noted, or the stocking
  // itself would look like growth.
  need.Reserve();
  std::vector<size_t> made(object_blocks::kClasses);
  // Adds up the blocks of class c, whose size is (c + 1) * kStep bytes. Serving one from the stock
  // moves it from waiting to in use and leaves the sum alone, for example 18 + 0 becoming 0 + 18,
  // so only a block newly taken from the heap raises it.
  auto madeOf = [](size_t c) {
    const size_t bytes = (c + 1) * object_blocks::kStep;
    return object_blocks::InUse(bytes) + object_blocks::Waiting(bytes);
  };
  for (size_t c = 0; c < made.size(); ++c) made[c] = madeOf(c);
  for (size_t i = 0; i < kCopies; ++i) ASSERT_NE(Resources::Instantiate(*chest, &holder->transform()), nullptr);
  for (size_t c = 0; c < made.size(); ++c) {
    // Sizes the template never asked for were not stocked, so nothing is claimed about them.
    if (need.Wanted((c + 1) * object_blocks::kStep) == 0) continue;
    EXPECT_EQ(madeOf(c), made[c]) << "blocks of " << (c + 1) * object_blocks::kStep << " bytes came from the heap";
  }
}

TEST_F(TemplateTest, CyclesAreRefusedWithOneLine) {
  assets.Write("a", R"({"children": [ {"template": "b"} ]})");
  // The way back to a goes through a plain child object, so the guard has to follow templates at
  // any depth and not just direct children.
  assets.Write("b", R"({"children": [ {"name": "x", "children": [ {"template": "a"} ]} ]})");
  assets.Write("self", R"({"children": [ {"template": "self"} ]})");
  LogCapture log;
  EXPECT_EQ(Resources::Instantiate("a"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("template cycle a -> b -> a")) << log.Lines()[0].text;
  // Starts the count afresh, so the one line expected below is about self alone.
  log.Clear();
  EXPECT_EQ(Resources::Instantiate("self"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("template cycle self -> self"));
  // A refused template leaves no half-built objects in the scene.
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(TemplateTest, AFailedParseLeavesNoCycleBehind) {
  // The broken template fails the same way however often, and however it is reached.
  assets.Write("bad", R"({"scale": 1e999})");
  // Reaches the broken template through a nested reference, the other way a parse can fail
  // halfway.
  assets.Write("user", R"({"children": [ {"template": "bad"} ]})");
  for (const char* path : {"bad", "bad", "user", "user"}) {
    SCOPED_TRACE(path);
    LogCapture log;
    // Forgets the remembered failure so that every pass parses again. Without it the second "bad"
    // would give null silently and the line count would be 0.
    Resources::Clear();
    EXPECT_EQ(Resources::Instantiate(path), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("number overflow")) << log.Lines()[0].text;
    // If a failed parse left its template marked as being loaded, the next attempt would be
    // reported as a cycle instead of the overflow.
    EXPECT_FALSE(log.Contains("cycle")) << log.Lines()[0].text;
  }
  // With the file repaired and the caches emptied, the outer template has to load as if nothing
  // had happened.
  assets.Write("bad", R"({"scale": 2})");
  Resources::Clear();
  ASSERT_NE(Resources::Instantiate("user"), nullptr);
}

TEST_F(TemplateTest, DeepNestingIsRefusedWithoutRecursingIntoIt) {
  // Far past any stack: the depth is checked while the library parses.
  constexpr int kLevels = 20000;
  std::string deep;
  // Each round opens an object and an array, so the text nests about 40000 JSON levels for 20000
  // objects.
  for (int i = 0; i < kLevels; ++i) deep += R"({"children": [)";
  deep += "{}";
  for (int i = 0; i < kLevels; ++i) deep += "]}";
  assets.Write("deep", deep);
  LogCapture log;
  EXPECT_EQ(Resources::Instantiate("deep"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("Template 'deep': JSON nested deeper than")) << log.Lines()[0].text;

  // Authored depths still load: thirty levels of objects.
  std::string fine;
  // Thirty objects with their arrays are 60 JSON levels, and the innermost object makes 61; the
  // limit has to lie above that.
  for (int i = 0; i < 30; ++i) fine += R"({"name": "n", "children": [)";
  fine += "{}";
  for (int i = 0; i < 30; ++i) fine += "]}";
  assets.Write("fine", fine);
  EXPECT_NE(Resources::Instantiate("fine"), nullptr);
}

TEST_F(TemplateTest, ObjectPathsInLinesStaySmallWhateverTheNames) {
  // Thirty levels of 10 000-character names: the paths kept for messages must
  // not grow as depth times name length (a node holds its whole path).
  const std::string longName(10000, 'n');
  std::string text;
  for (int i = 0; i < 30; ++i) text += R"({"name": ")" + longName + R"(", "children": [)";
  // The odd key sits on the deepest object, so its warning has to print the longest path in the
  // file.
  text += R"({"name": "leaf", "oddKey": 1})";
  for (int i = 0; i < 30; ++i) text += "]}";
  assets.Write("long", text);
  LogCapture log;
  ASSERT_NE(Resources::LoadTemplate("long"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string& line = log.Lines()[0].text;
  // The end of the path must survive the shortening, since it tells which object is meant. On
  // failure only the first 200 characters are printed.
  EXPECT_NE(line.find("/leaf': unknown key 'oddKey'"), std::string::npos) << line.substr(0, 200);
  // Allows 80 characters for each of the 31 names, 2480 in total, where the full path would take
  // over 300000.
  EXPECT_LT(line.size(), 31u * 80u);
}

TEST_F(TemplateTest, ATemplateIsParsedOnce) {
  assets.Write("once", R"({"components": [ {"type": "Probe", "count": 1} ]})");
  auto first = Resources::LoadTemplate("once");
  // Changes the file behind the cache. The same pointer and the count of 1 below show that the
  // file is not read again.
  assets.Write("once", R"({"components": [ {"type": "Probe", "count": 2} ]})");
  EXPECT_EQ(Resources::LoadTemplate("once"), first);
  EXPECT_EQ(Resources::Instantiate("once")->GetComponent<Probe>()->count, 1);
  EXPECT_EQ(Resources::cachedTemplateCount(), 1u);
}

// One broken template. The label serves as file name, template path and trace text, and problem is
// a piece of the message that the log line must contain.
struct BrokenCase {
  const char* label;
  const char* text;  // null: no file at all
  const char* problem;
};

TEST_F(TemplateTest, BrokenTemplatesGiveNullAndOneLine) {
  // The rows run in order and share one cache and folder: "nestedoverflow" relies on the overflow
  // file written by the row before it. In "overflow" the reported column is where the number
  // starts: on the second line, the 1 of 1e999 is the 18th character, counting the leading space.
  const BrokenCase cases[] = {
      {"missing", nullptr, "missing file"},
      {"malformed", "{\"name\": \"x\",\n \"children\": [ }", "JSON parse error at line 2, column"},
      {"notobject", "[1, 2]", "must be a JSON object"},
      {"unknown", R"({"children": [ {"name": "c", "components": [ {"type": "Teapot"} ]} ]})",
       "object 'unknown/c': unknown component type 'Teapot'"},
      {"notype", R"({"components": [ {"count": 1} ]})", "needs a \"type\""},
      {"children", R"({"children": {"name": "c"}})", "\"children\" must be an array"},
      {"position", R"({"position": [1, 2]})", "\"position\": expected [x,y,z] numbers"},
      {"enabled", R"({"components": [ {"type": "Probe", "enabled": "no"} ]})", "Probe.enabled: expected bool"},
      {"nested", R"({"children": [ {"template": "nowhere"} ]})", "Template 'nowhere': missing file"},
      {"layer", R"({"layer": 99})", "\"layer\": expected a layer name or a number"},
      {"overflow", "{\"name\": \"x\",\n \"position\": [0, 1e999, 0]}",
       "number overflow parsing '1e999' at line 2, column 18"},
      {"nestedoverflow", R"({"children": [ {"template": "overflow"} ]})", "number overflow"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.text) assets.Write(c.label, c.text);
    // A new capture for each row, so that its line count starts at zero.
    LogCapture log;
    EXPECT_EQ(Resources::Instantiate(c.label), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // For the nested rows this asks for the outer template's name as well, so the single line has
    // to name both the template asked for and the one that failed.
    EXPECT_TRUE(log.Contains(std::string("Template '") + c.label + "'")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(c.problem)) << log.Lines()[0].text;
    // The line names the file it is about.
    EXPECT_TRUE(log.Contains((assets.Path() / (std::string(c.label) + ".json")).string())) << log.Lines()[0].text;
    // Asking again gives null without another line.
    EXPECT_EQ(Resources::Instantiate(c.label), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  // None of the rows may leave objects behind, not even those whose fault sits in a child or a
  // component.
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(TemplateTest, BadFieldValueLoadsTheRestAndLogsOnce) {
  // A registered field with a bad value is milder than a broken structure: the field keeps its
  // default, while later fields and components still load. A bad "enabled", by contrast, refuses
  // the whole template.
  assets.Write("partial", R"({"components": [ {"type": "Probe", "count": "many", "label": "ok"},
                                              {"type": "Spinner", "rate": 2} ]})");
  LogCapture log;
  GameObject* a = Resources::Instantiate("partial");
  GameObject* b = Resources::Instantiate("partial");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetComponent<Probe>()->count, 0);  // the default stays
  EXPECT_EQ(a->GetComponent<Probe>()->label, "ok");
  EXPECT_EQ(b->GetComponent<Spinner>()->rate, 2.0f);
  // Both instances have the default count, but the bad value is reported once.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("Template 'partial': object 'partial': Probe.count: expected int, got \"many\""))
      << log.Lines()[0].text;
}

TEST_F(TemplateTest, UnknownFieldsAndKeysWarnAtParseOnly) {
  // Holds two unknown names, one on the object and one on the component. A key that starts with
  // "//" counts as a comment and is not reported.
  assets.Write("extra", R"({"colour": "red", "// note": "comments are fine",
                            "components": [ {"type": "Probe", "count": 4, "speeed": 2} ]})");
  LogCapture log;
  GameObject* a = Resources::Instantiate("extra");
  Resources::Instantiate("extra");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetComponent<Probe>()->count, 4);
  // Two instances were built, yet there is one warning for each unknown name.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains("Probe has no field 'speeed'"));
  EXPECT_TRUE(log.Contains("unknown key 'colour'"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(TemplateTest, ThrowingCustomSetterIsABadValueNotACrash) {
  // Registers Probe under a second name, with a setter of its own for count in place of a plain
  // field.
  ComponentRegistry::Main().Register<Probe>("Picky").Setter(
      "count", [](Probe& p, const nlohmann::json& v, FieldContext&) {
        p.count = v.get<int>();  // throws on a string
        return true;
      });
  assets.Write("picky", R"({"components": [ {"type": "Picky", "count": "x"} ]})");
  LogCapture log;
  // The JSON library throws when a string is read as int. The exception ends up as one logged
  // error, and the object is still built.
  ASSERT_NE(Resources::Instantiate("picky"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Picky.count"));
}

TEST_F(TemplateTest, PlacedUnderAParentAtAWorldPose) {
  assets.Write("cube", R"({"position": [9, 9, 9], "components": [ {"type": "Probe"} ]})");
  GameObject* holder = GameObject::Create(scene, "holder");
  holder->transform().SetPosition(Vec3(10, 0, 0));
  GameObject* local = Resources::Instantiate("cube", &holder->transform());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->parent(), holder);
  // Without a given pose the template's position is local to the parent: 10 + 9 = 19 on x.
  EXPECT_TRUE(Near(local->transform().position(), Vec3(19, 9, 9)));

  // A given pose is in world space and replaces the template's own. Under a holder at x = 10, a
  // world x of 1 means a local x of -9.
  GameObject* placed = Resources::Instantiate("cube", Vec3(1, 2, 3), math::Euler(0, 180, 0), &holder->transform());
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->parent(), holder);
  EXPECT_TRUE(Near(placed->transform().position(), Vec3(1, 2, 3)));
  EXPECT_TRUE(Near(placed->transform().forward(), math::kBack));
  // The pose is applied before Awake, so components never see the template's position first.
  EXPECT_TRUE(Near(placed->GetComponent<Probe>()->positionAtAwake, Vec3(1, 2, 3)));
}

TEST_F(TemplateTest, InstantiateWithoutAnActiveSceneFails) {
  assets.Write("cube", R"({})");
  Scene::SetActive(nullptr);
  LogCapture log;
  EXPECT_EQ(Resources::Instantiate("cube"), nullptr);
  EXPECT_TRUE(log.Contains("no active scene"));
  // Makes the fixture's scene active again before TearDown runs.
  Scene::SetActive(&scene);
}

// Adds two templates to the usual set-up. The crate has plain children and a nested template, so a
// clone has to rebuild both kinds. The base SetUp runs first, as it registers the components and
// points Resources at the folder.
class CloneTest : public ResourcesTest {
 protected:
  void SetUp() override {
    ResourcesTest::SetUp();
    assets.Write("Floors/gem", R"({"components": [ {"type": "Probe", "count": 2} ]})");
    assets.Write("Floors/crate", R"({
      "components": [ {"type": "Probe", "count": 5, "target": "lid"}, {"type": "Spinner"} ],
      "children": [ {"name": "lid", "components": [ {"type": "Probe", "count": 6} ]},
                    {"name": "base"},
                    {"template": "Floors/gem", "name": "gem"} ]
    })");
  }
};

TEST_F(CloneTest, RebuildsFromTheTemplateAndCopiesRuntimeState) {
  GameObject* original = Resources::Instantiate("Floors/crate");
  ASSERT_NE(original, nullptr);
  // From here the instance is moved away from its template in name, pose, active state and enabled
  // state, which are the things a clone has to carry over.
  original->SetName("crate (moved)");
  original->transform().SetPosition(Vec3(4, 0, 2));
  original->Find("lid")->SetActive(false);
  original->Find("base")->transform().SetLocalScale(Vec3(3));
  original->Find("gem")->transform().SetLocalPosition(Vec3(0, 7, 0));
  original->GetComponent<Spinner>()->SetEnabled(false);
  original->GetComponent<Probe>()->count = 99;  // runtime field values are not copied
  // A child added at runtime from another template comes along.
  Resources::Instantiate("Floors/gem", &original->Find("base")->transform())->SetName("extra");

  LogCapture log;
  GameObject* copy = Resources::Instantiate(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->name(), "crate (moved)");
  EXPECT_TRUE(Near(copy->transform().position(), Vec3(4, 0, 2)));
  EXPECT_FALSE(copy->Find("lid")->activeSelf());
  // The lid has to be inactive in the copy before Awake could run; switching it off afterwards
  // would leave its Probe awoken.
  EXPECT_FALSE(copy->Find("lid")->GetComponent<Probe>()->awoken);
  EXPECT_TRUE(Near(copy->Find("base")->transform().localScale(), Vec3(3)));
  EXPECT_TRUE(Near(copy->Find("gem")->transform().localPosition(), Vec3(0, 7, 0)));
  EXPECT_FALSE(copy->GetComponent<Spinner>()->enabled());
  auto* probe = copy->GetComponent<Probe>();
  // The template says 5 and the original now holds 99: fields are set from the JSON again.
  EXPECT_EQ(probe->countAtAwake, 5);
  EXPECT_EQ(probe->target.Get(), copy->Find("lid"));  // points into the copy, not the original
  // The crate's template knows nothing of this child. Its count of 2 comes from the gem template
  // it was built from.
  ASSERT_NE(copy->Find("base/extra"), nullptr);
  EXPECT_EQ(copy->Find("base/extra")->GetComponent<Probe>()->countAtAwake, 2);
  EXPECT_EQ(copy->Find("gem")->GetComponent<Probe>()->countAtAwake, 2);
  EXPECT_EQ(copy->GetComponent<TemplateInfo>()->path(), "Floors/crate");
  // Everything with components here came from a template, so there is nothing to warn about.
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(CloneTest, UnderAParentKeepsLocalValuesOrTakesAWorldPose) {
  GameObject* original = Resources::Instantiate("Floors/crate");
  original->transform().SetLocalPosition(Vec3(1, 0, 0));
  GameObject* holder = GameObject::Create(scene, "holder");
  holder->transform().SetPosition(Vec3(0, 10, 0));
  GameObject* local = Resources::Instantiate(original, &holder->transform());
  EXPECT_EQ(local->parent(), holder);
  // The clone keeps the original's local position of (1, 0, 0), and the holder lifts it by 10.
  EXPECT_TRUE(Near(local->transform().position(), Vec3(1, 10, 0)));
  // The given pose takes the place of the original's position; with no parent passed, it is simply
  // where the clone stands.
  GameObject* placed = Resources::Instantiate(original, Vec3(0, 0, 5), math::Identity());
  EXPECT_TRUE(Near(placed->transform().position(), Vec3(0, 0, 5)));
}

TEST_F(CloneTest, WithoutATemplateCopiesHierarchyAndWarns) {
  GameObject* original = GameObject::Create(scene, "handmade");
  original->transform().SetPosition(Vec3(1, 2, 3));
  GameObject* arm = GameObject::Create(scene, "arm", &original->transform());
  // Added by hand, so no template tells how to rebuild this component; the copy of arm goes
  // without it.
  arm->AddComponent<Probe>();
  GameObject::Create(scene, "hand", &arm->transform())->SetActive(false);
  LogCapture log;
  GameObject* copy = Resources::Instantiate(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "handmade");
  EXPECT_TRUE(Near(copy->transform().position(), Vec3(1, 2, 3)));
  ASSERT_NE(copy->Find("arm/hand"), nullptr);
  EXPECT_FALSE(copy->Find("arm/hand")->activeSelf());
  EXPECT_EQ(copy->Find("arm")->GetComponent<Probe>(), nullptr);
  // Three objects lack a template but only arm has a component to lose, and the one warning names
  // it by its path from the root.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_TRUE(log.Contains("'handmade/arm' not built from a template")) << log.Lines()[0].text;
}

TEST_F(CloneTest, ACloneOfNothingIsNull) {
  LogCapture log;
  // The cast selects the overload that clones an object, as a bare nullptr could also be taken for
  // a path.
  EXPECT_EQ(Resources::Instantiate(static_cast<const GameObject*>(nullptr)), nullptr);
  // Cloning nothing is reported, not passed over in silence.
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace engine::testing
