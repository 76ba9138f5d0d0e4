// Materials: properties, variants, the shared library and palette swaps.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// Exercises materials on their own, then through lookups by name and a mesh renderer, all on the
// RenderTest fixture. Named materials are shared objects, so an edit through one pointer from Get
// shows up in the next Get. Failed lookups are judged twice, by the null they return and by how
// many log entries they leave.
class MaterialTest : public RenderTest {};

TEST_F(MaterialTest, PropertiesReadBackWithDefaultsWhenUnset) {
  Material material;
  EXPECT_EQ(material.shader(), shaders::kLit);
  EXPECT_EQ(material.GetColor("_Color"), Color());
  // The second argument is the fallback for an unset property, so -1 comes back here; once 3.5 is
  // stored, the stored value wins.
  EXPECT_FLOAT_EQ(material.GetFloat("_StartTime", -1), -1);
  EXPECT_FALSE(material.HasProperty("_CenterUV"));
  material.SetVector("_CenterUV", Vec4(0.25f, 0.75f, 0, 0));
  material.SetFloat("_StartTime", 3.5f);
  material.SetFloat("Aspect", 1.5f);
  material.SetColor("_MainColor", Color(0.5f, 1, 1, 1));
  material.SetColor("_Color", Color(1, 0.5f, 1, 0.5f));
  EXPECT_EQ(material.GetVector("_CenterUV"), Vec4(0.25f, 0.75f, 0, 0));
  EXPECT_FLOAT_EQ(material.GetFloat("_StartTime"), 3.5f);
  // The tint is the channel-by-channel product of _MainColor and _Color: (0.5*1, 1*0.5, 1*1,
  // 1*0.5).
  EXPECT_EQ(material.tint(), Color(0.5f, 0.5f, 1, 0.5f));
  EXPECT_TRUE(material.IsBlended());  // a faded colour blends without a switch
}

TEST_F(MaterialTest, CopyWithShaderKeepsEveryPropertyAndChangesOnlyTheShader) {
  Material* deco = Materials::Get("deco_mat");
  ASSERT_NE(deco, nullptr);
  deco->SetColor("_Color", Color(1, 0, 0, 1));
  auto gray = deco->CopyWithShader(shaders::kGrayscale);
  EXPECT_EQ(gray->shader(), shaders::kGrayscale);
  EXPECT_EQ(gray->mainTexture(), deco->mainTexture());
  EXPECT_EQ(gray->GetColor("_Color"), Color(1, 0, 0, 1));
  gray->SetColor("_Color", Color(0, 1, 0, 1));
  EXPECT_EQ(deco->GetColor("_Color"), Color(1, 0, 0, 1));  // a copy, not a view
}

TEST_F(MaterialTest, DecoMaterialsShowThePaletteAndSwappingItRecoloursBoth) {
  Material* deco = Materials::Get("deco_mat");
  Material* noShadow = Materials::Get("deco_mat_noshadow");
  ASSERT_TRUE(deco && noShadow);
  // Held from before the loop, so both schemes are compared with the default palette and not with
  // each other.
  const Image* palette = deco->mainTexture();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->name(), "palettes/palette_default");
  EXPECT_TRUE(palette->nearestFilter);
  EXPECT_FALSE(noShadow->castShadows);
  EXPECT_FALSE(noShadow->receiveShadows);
  for (const char* scheme : {"palettes/palette_autumn", "palettes/palette_dusk"}) {
    const Image* other = Textures::Get(scheme);
    ASSERT_NE(other, nullptr) << scheme;
    EXPECT_EQ(other->width(), palette->width()) << "palettes must share their indices";
    EXPECT_NE(other->GetPixel(1, 0), palette->GetPixel(1, 0)) << scheme;
    deco->SetTexture("_MainTex", other);
    noShadow->SetTexture("_MainTex", other);
    // A fresh lookup shows the swap landed on the shared material itself.
    EXPECT_EQ(Materials::Get("deco_mat")->mainTexture(), other);
  }
}

TEST_F(MaterialTest, UnknownNamesWarnOnceAndGoneTexturesReadAsNull) {
  LogCapture capture;
  EXPECT_EQ(Materials::Get("no_such_material"), nullptr);
  EXPECT_EQ(Materials::Get("no_such_material"), nullptr);
  // Two misses on the same name leave one warning. The capture has to exist before the first miss
  // to count it.
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  Material material;
  {
    // The inner scope destroys the image while the material still refers to it.
    Image image(2, 2);
    material.SetTexture("_MainTex", &image);
    EXPECT_EQ(material.mainTexture(), &image);
  }
  EXPECT_EQ(material.mainTexture(), nullptr);  // weak: no dangling pointer
}

TEST_F(MaterialTest, MeshRendererFallsBackToItsNamedMaterialWhenASharedOneGoes) {
  MeshRenderer* renderer = MakeRenderer("Builtin/Cube", {0, 0, 0});
  EXPECT_EQ(renderer->material(), Materials::Get("deco_mat"));
  {
    Material temporary(shaders::kUnlit);
    // A raw pointer leaves ownership with the caller, so the renderer must notice when the
    // material dies at the closing brace.
    renderer->SetMaterial(&temporary);
    EXPECT_EQ(renderer->material(), &temporary);
  }
  EXPECT_EQ(renderer->material(), Materials::Get("deco_mat"));
  // Passing a unique_ptr hands the material over, so it outlives this statement.
  renderer->SetMaterial(std::make_unique<Material>(shaders::kDiffuse));
  EXPECT_EQ(renderer->material()->shader(), shaders::kDiffuse);
}

TEST_F(MaterialTest, PngRoundTripAndUnreadableFilesFailSoft) {
  Image image(3, 2);
  // Different colours in opposite corners would expose a flipped image or swapped red and blue
  // channels.
  image.SetPixel(0, 0, Color(1, 0, 0, 1));
  image.SetPixel(2, 1, Color(0, 0, 1, 1));
  const std::string file = ::testing::TempDir() + "render_roundtrip.png";
  ASSERT_TRUE(Textures::SavePng(image, file));
  auto loaded = Textures::LoadPng(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetPixel(0, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(loaded->GetPixel(2, 1), Color(0, 0, 1, 1));
  LogCapture capture;
  EXPECT_FALSE(Textures::LoadPng(::testing::TempDir() + "no_such_file.png"));
  EXPECT_EQ(Textures::Get("palettes/no_such_palette"), nullptr);
  EXPECT_EQ(Textures::Get("palettes/no_such_palette"), nullptr);
  // Three failed loads give two errors, as the repeated palette name is not reported again.
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
  // An empty image is refused with false, even though the path was writable above.
  EXPECT_FALSE(Textures::SavePng(Image(), file));
}

}  // namespace
}  // namespace engine::testing
