/*
 * Checks the geometry that the mesh builder produces: winding, normals, placement, colours and
 * flat shading, and also that a mesh refuses inconsistent data. A parameterised test runs the
 * listed primitives through the same triangle checks, smooth and flat; the remaining tests look at
 * one feature at a time. Triangles are read as three successive indices, and the cross product of
 * their edges is the reference that normals are held against.
 */
#include "platform/render/mesh_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/scene/log.h"

namespace zen {
namespace {

// Pairs a shape with its name. The name becomes part of the test name, so it must be unique and
// hold just letters, digits and underscores; it also decides which shapes skip the centre check.
struct PrimitiveCase {
  const char* name;
  std::function<void(MeshBuilder&)> add;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Every triangle must face outwards (front faces wind so the cross product points out of the
// surface) and agree with its vertex normals; the renderer culls by that rule.
TEST_P(PrimitiveTest, TrianglesFaceOutwardsAndAgreeWithNormals) {
  for (bool flat : {false, true}) {
    MeshBuilder b;
    b.SetFlat(flat);
    GetParam().add(b);
    auto m = b.Build();
    ASSERT_GT(m->triangleCount(), 0);
    const Vec3 center = m->bounds().center();
    for (int t = 0; t < m->triangleCount(); ++t) {
      const auto& ix = m->indices();
      const Vec3 a = m->positions()[ix[size_t(t * 3)]], bb = m->positions()[ix[size_t(t * 3 + 1)]],
                 c = m->positions()[ix[size_t(t * 3 + 2)]];
      // For corners (0,0,0), (1,0,0), (0,1,0) this gives +z; swapping two corners would give -z. A
      // triangle without area gives zero, which fails the strict check below.
      const Vec3 face = Cross(bb - a, c - a);
      const Vec3 n = m->normals()[ix[size_t(t * 3)]] + m->normals()[ix[size_t(t * 3 + 1)]] +
                     m->normals()[ix[size_t(t * 3 + 2)]];
      ASSERT_GT(Dot(face, n), 0) << GetParam().name << " triangle " << t << (flat ? " flat" : " smooth");
      // Facing away from the centre holds for convex solids. Triangles on the inner side of a
      // torus face its middle, and a plane has no inside, so both rely on the normal check alone.
      if (std::string(GetParam().name) != "plane" && std::string(GetParam().name) != "torus") {
        ASSERT_GT(Dot(face, (a + bb + c) / 3.f - center), -1e-5f) << GetParam().name << " triangle " << t;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"box",
                                    [](MeshBuilder& b) {
                                      b.Box({1, 2, 3});
                                    }},
                      PrimitiveCase{"rounded_box",
                                    [](MeshBuilder& b) {
                                      b.RoundedBox({1, 0.6f, 2}, 0.2f, 3);
                                    }},
                      PrimitiveCase{"sphere", [](MeshBuilder& b) { b.Sphere(0.5f, 10, 6); }},
                      PrimitiveCase{"capsule", [](MeshBuilder& b) { b.Capsule(0.3f, 1.8f, 10, 3); }},
                      PrimitiveCase{"cylinder", [](MeshBuilder& b) { b.Cylinder(0.4f, 1, 9); }},
                      PrimitiveCase{"cone", [](MeshBuilder& b) { b.Cone(0.4f, 1, 7); }},
                      PrimitiveCase{"plane", [](MeshBuilder& b) { b.Plane(4, 2, 3); }},
                      PrimitiveCase{"torus", [](MeshBuilder& b) { b.Torus(1, 0.25f, 12, 6); }},
                      PrimitiveCase{"mirrored_box",
                                    [](MeshBuilder& b) {
                                      // A scale of -1 on one axis reverses the winding of each
                                      // triangle, so the builder must swap it back or the box
                                      // would be inside out.
                                      b.SetTransform({0, 0, 0}, {}, {-1, 1, 1}).Box({1, 1, 1});
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshBuilder, TransformPlacesPrimitivesAndKeepsColours) {
  MeshBuilder b;
  b.SetColor(Color::Red()).Box({1, 1, 1});
  // Colour and transform affect what is added after them, so the box keeps its own. It spans y
  // -0.5 to 0.5 and the sphere 1 to 3, and that gap lets height tell the two apart.
  b.SetColor(Color::Blue()).SetTransform({0, 2, 0}, Quat::Euler(0, 45, 0), {2, 2, 2}).Sphere(0.5f);
  auto m = b.Build();
  EXPECT_NEAR(m->bounds().min.y, -0.5f, 1e-5f);
  EXPECT_NEAR(m->bounds().max.y, 3.f, 1e-4f);  // sphere of radius 1 after scaling, at y = 2
  int red = 0, blue = 0;
  for (size_t i = 0; i < m->colors().size(); ++i) {
    if (m->colors()[i] == Color::Red()) {
      ++red;
      EXPECT_LE(m->positions()[i].y, 0.5f + 1e-5f);
    } else if (m->colors()[i] == Color::Blue()) {
      ++blue;
      EXPECT_GE(m->positions()[i].y, 1.f - 1e-4f);
    }
  }
  // Without these counts the loop would pass even if no vertex had either colour.
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
}

TEST(MeshBuilder, FlatShadingGivesEachTriangleItsFaceNormal) {
  MeshBuilder b;
  b.SetFlat(true).Sphere(1, 8, 6);
  auto m = b.Build();
  EXPECT_EQ(m->vertexCount(), m->triangleCount() * 3);
  for (int t = 0; t < m->triangleCount(); ++t) {
    // Indexes the normals directly instead of through the index list, which relies on flat
    // vertices being stored in triangle order.
    const Vec3 n0 = m->normals()[size_t(t * 3)];
    EXPECT_EQ(n0, m->normals()[size_t(t * 3 + 1)]);
    EXPECT_EQ(n0, m->normals()[size_t(t * 3 + 2)]);
  }
}

TEST(MeshBuilder, NonUniformScaleKeepsNormalsPerpendicular) {
  // A sphere squashed flat: its top must still point straight up, not lean with the scale.
  MeshBuilder b;
  // Normals must be divided by the scale, not multiplied. On the slope with normal (1,1,0), the
  // tangent (1,-1,0) stretches to (4,-0.5,0); the normal (0.25,2,0) is still perpendicular to it,
  // while (4,0.5,0) is not.
  b.SetTransform({0, 0, 0}, Quat::Euler(0, 0, 30), {4, 0.5f, 1}).Sphere(1, 16, 12);
  auto m = b.Build();
  for (int t = 0; t < m->triangleCount(); ++t) {
    const auto& ix = m->indices();
    const Vec3 a = m->positions()[ix[size_t(t * 3)]], bb = m->positions()[ix[size_t(t * 3 + 1)]],
               c = m->positions()[ix[size_t(t * 3 + 2)]];
    const Vec3 face = Cross(bb - a, c - a).Normalized();
    const Vec3 n = (m->normals()[ix[size_t(t * 3)]] + m->normals()[ix[size_t(t * 3 + 1)]] +
                    m->normals()[ix[size_t(t * 3 + 2)]])
                       .Normalized();
    // Allows about 37 degrees, because smooth normals on a coarse sphere differ from the flat face
    // between them.
    EXPECT_GT(Dot(face, n), 0.8f) << "triangle " << t;
  }
}

TEST(Mesh, SetDataRefusesIndicesPastTheVertices) {
  // Echo is switched back on at the end. The checks in between are EXPECT, which carries on after
  // a failure; an ASSERT would return early and leave it off for later tests.
  Log::SetEcho(false);
  auto m = Mesh::Create("bad");
  EXPECT_TRUE(m->SetData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}, {0, 1, 2}));
  const uint32_t v = m->version();
  EXPECT_FALSE(m->SetData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}, {0, 1, 3}));
  // An empty list means not given, but one normal for three vertices is refused.
  EXPECT_FALSE(m->SetData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}}, {}, {}, {0, 1, 2}));
  // A refused call must leave the earlier triangle and the version as they were.
  EXPECT_EQ(m->version(), v);
  EXPECT_EQ(m->triangleCount(), 1);
  EXPECT_EQ(m->normals().size(), 3u);  // computed when none were given
  Log::SetEcho(true);
}

}  // namespace
}  // namespace zen
