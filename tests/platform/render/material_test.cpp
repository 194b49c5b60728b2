/*
 * Pins down two things: how blend state follows from property names or from a render mode, and
 * when a renderer gets a material of its own. The first tests work on a bare material. The
 * renderer tests hang one mesh and one material on several objects and compare pointers, since
 * equal contents would not show whether an instance is shared.
 */
#include "platform/render/material.h"

#include <gtest/gtest.h>

#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

namespace zen {
namespace {

// The switch to fading transparency that game code performs property by property.
void SwitchToFade(Material& m) {
  m.SetFloat("_Mode", 2);
  // The test below reads 5 back as SrcAlpha and 10 as OneMinusSrcAlpha. A pixel with alpha 0.25
  // therefore adds a quarter of its own colour to three quarters of what is behind it.
  m.SetInt("_SrcBlend", 5);
  m.SetInt("_DstBlend", 10);
  m.SetInt("_ZWrite", 0);
  m.DisableKeyword("_ALPHATEST_ON");
  m.EnableKeyword("_ALPHABLEND_ON");
  m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  m.SetRenderQueue(3000);
}

TEST(Material, PropertyByPropertyFadeSwitchBlends) {
  auto m = Material::Create(Color::Red());
  ASSERT_FALSE(m->isTransparent());
  SwitchToFade(*m);
  EXPECT_EQ(m->renderMode(), RenderMode::Fade);
  EXPECT_TRUE(m->isTransparent());
  EXPECT_FALSE(m->zWrite());
  EXPECT_EQ(m->srcBlend(), BlendFactor::SrcAlpha);
  EXPECT_EQ(m->dstBlend(), BlendFactor::OneMinusSrcAlpha);
  EXPECT_EQ(m->renderQueue(), 3000);
  EXPECT_TRUE(m->IsKeywordEnabled("_ALPHABLEND_ON"));
  EXPECT_FALSE(m->IsKeywordEnabled("_ALPHATEST_ON"));
  // The raw numbers must stay readable under their property names as well as through the typed
  // getters.
  EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
  EXPECT_FLOAT_EQ(m->GetFloat("_Mode"), 2.f);
}

TEST(Material, SetRenderModeSetsItsUsualState) {
  struct Case {
    RenderMode mode;
    bool transparent, zWrite;
    int queue;
  };
  for (Case c : {Case{RenderMode::Opaque, false, true, kQueueGeometry},
                 Case{RenderMode::Cutout, false, true, kQueueAlphaTest},
                 Case{RenderMode::Fade, true, false, kQueueTransparent},
                 Case{RenderMode::Transparent, true, false, kQueueTransparent}}) {
    auto m = Material::Create();
    // Starting from Fade makes the Opaque and Cutout cases undo blending, depth writing and queue;
    // a new material is already opaque and would hide a setting left behind.
    m->SetRenderMode(RenderMode::Fade);
    m->SetRenderMode(c.mode);
    EXPECT_EQ(m->isTransparent(), c.transparent) << int(c.mode);
    EXPECT_EQ(m->zWrite(), c.zWrite) << int(c.mode);
    EXPECT_EQ(m->renderQueue(), c.queue) << int(c.mode);
  }
}

TEST(Material, ColourPropertiesAndUnknownNames) {
  auto m = Material::Create();
  m->SetColor("_Color", Color::Blue());
  EXPECT_EQ(m->color(), Color::Blue());
  m->SetFloat("_Glossiness", 0.25f);
  EXPECT_TRUE(m->HasProperty("_Glossiness"));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.25f);
  EXPECT_FALSE(m->HasProperty("_Nothing"));
  // An unknown name reads as 0, so HasProperty is what tells it from a stored 0.
  EXPECT_FLOAT_EQ(m->GetFloat("_Nothing"), 0.f);
}

class RendererMaterialTest : public ::testing::Test {
 protected:
  World world;
  std::shared_ptr<Mesh> mesh = MeshBuilder().Box({1, 1, 1}).Build("box");
  std::shared_ptr<Material> shared = Material::Create(Color::Green(), "Team");
};

TEST_F(RendererMaterialTest, MaterialClonesOnFirstAccessOnly) {
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>(mesh, shared);
  auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>(mesh, shared);
  auto own = a->material();
  EXPECT_NE(own.get(), shared.get());
  EXPECT_EQ(a->material().get(), own.get());  // second access: the same instance
  // The write goes to the clone, so the shared material keeps its green and the other renderer is
  // untouched.
  own->SetColor(Color::Red());
  EXPECT_EQ(shared->color(), Color::Green());
  EXPECT_EQ(b->sharedMaterial().get(), shared.get());
  // Setting a shared material again gives up the instance.
  a->SetSharedMaterial(shared);
  // The next access has to clone again. Handing out the shared material itself would let edits
  // through this renderer reach the others using it.
  EXPECT_NE(a->material().get(), shared.get());
}

TEST_F(RendererMaterialTest, InstantiatedCopyClonesItsOwnInstance) {
  auto* go = GameObject::Create("unit");
  auto* r = go->AddComponent<MeshRenderer>(mesh, shared);
  // Gives the original its own instance before the copy is made, so the copy starts from that
  // instance and not from the fixture's material.
  auto inst = r->material();
  GameObject* copy = Instantiate(*go);
  auto* rc = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->sharedMaterial().get(), inst.get());
  EXPECT_EQ(rc->mesh().get(), mesh.get());
  EXPECT_NE(rc->material().get(), inst.get());  // the copy's change must not reach the original
}

}  // namespace
}  // namespace zen
