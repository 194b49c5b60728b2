/*
 * Keeps a grid of tiles under the player by reassigning tiles to cells and then moving them to
 * match. InfinityFloor::Update finds the player's cell and rotates `_terrainGrid` until that tile
 * is the centre; LayOut places the others around it and calls Check on each tile.
 * InfinityView::Update then times the move and raises OnChange. Start must copy `floorViews` into
 * the grid before the first LayOut.
 */
#include "camera/infinity_floor.h"

#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"

void InfinityFloor::Start() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) _terrainGrid[size_t(r)][size_t(c)] = floorViews[size_t(r * 3 + c)];
  LayOut();
}

void InfinityFloor::Update() {
  zen::GameObject* player = PlayerObject.get();
  if (!player) return;
  const zen::Vec3 p = player->transform().position();
  int rf = -1, cf = -1;
  for (int r = 0; r < 3 && rf < 0; ++r)
    for (int c = 0; c < 3; ++c) {
      InfinityView* v = At(r, c);
      if (!v) continue;
      zen::Vec3 t = v->transform().position();
      // Both edges count as inside, so a point on a shared edge goes to the tile found first, the
      // one with the lower row or column.
      if (t.x <= p.x && p.x <= t.x + size && t.z <= p.z && p.z <= t.z + size) {
        rf = r;
        cf = c;
        break;
      }
    }
  if (rf == 1 && cf == 1) return;
  if (rf >= 0) {
    auto wrap = [](int i) { return (i + 3) % 3; };
    std::array<std::array<zen::Ref<InfinityView>, 3>, 3> next{};
    // Shifts all cells so that [rf, cf] lands on [1, 1]. With rf = 2, row 2 goes to 1, row 1 to 0,
    // and row 0 to wrap(-1) = 2, the far side. Adding 3 keeps the remainder from going negative.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        next[size_t(wrap(r + 1 - rf))][size_t(wrap(c + 1 - cf))] = _terrainGrid[size_t(r)][size_t(c)];
    _terrainGrid = next;
  }
  LayOut();
}

void InfinityFloor::LayOut() {
  InfinityView* centre = At(1, 1);
  if (!centre) return;
  const zen::Vec3 c = centre->transform().position();
  const float s = size;
  // Row r lies along x (row 0 at the lowest x), column c along z (column 0 at the highest z).
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      InfinityView* v = At(r, k);
      if (!v) continue;
      // The centre tile is the anchor and stays put. With size 10, tile [2, 0] sits at x + 10, z +
      // 10 from it, at the same height.
      if (r != 1 || k != 1) v->transform().SetPosition({c.x + float(r - 1) * s, c.y, c.z - float(k - 1) * s});
      v->Check();
    }
}

void InfinityView::Check() {
  check = false;
  dt = 0;
}

void InfinityView::Update() {
  const zen::Vec3 pos = transform().position();
  const bool zero = lastPosition == zen::Vec3{};
  // A first-time tile with a zero `lastPosition` counts as moved, so a tile resting at the origin
  // still gets its first report.
  const bool moved = (firstTime && zero) || pos != lastPosition;
  if (moved && !check) {
    dt = 0;
    check = true;
  } else if (!moved && !check) {
    return;
  }
  if (dt < 1) {
    // A frame of 0.02 s adds 0.1. Further movement does not restart the timer; Check does.
    dt += zen::Time::deltaTime() / 0.2f;
    return;
  }
  if ((!firstTime || !zero) && pos == lastPosition) return;
  // The positions are updated before OnChange, so listeners can read the old and new place from
  // the tile.
  currentVect = pos;
  lastVect = lastPosition;
  lastPosition = pos;
  check = false;
  firstTime = false;
  dt = 0;
  OnChange.Invoke(this);
}

InfinityFloor* InfinityFloor::BuildPlain(zen::Transform* parent, const zen::Color& color, float size,
                                         float y) {
  zen::GameObject* root = zen::GameObject::Create("EndlessFloor", parent);
  // The root stays inactive until `size` and `floorViews`, which Start relies on, are filled.
  root->SetActive(false);
  InfinityFloor* floor = root->AddComponent<InfinityFloor>();
  floor->size = size;
  // A tile's position is its minimum corner, so its plane spans [0, size] from there.
  zen::MeshBuilder plane;
  plane.SetFlat(true);
  plane.SetColor(color);
  plane.SetTransform(zen::Vec3{size * 0.5f, 0, size * 0.5f});
  plane.Plane(size, size, 2);
  std::shared_ptr<zen::Mesh> mesh = plane.Build("EndlessFloorTile");
  auto material = zen::Material::Create(zen::Color::White(), "EndlessFloor");
  for (int i = 0; i < 9; ++i) {
    zen::GameObject* tile = zen::GameObject::Create("FloorTile_" + std::to_string(i), &root->transform());
    tile->AddComponent<zen::MeshRenderer>(mesh, material);
    floor->floorViews[size_t(i)] = tile->AddComponent<InfinityView>();
  }
  // The start lays the others out around the centre tile.
  floor->floorViews[4]->transform().SetLocalPosition({-size * 0.5f, y, -size * 0.5f});
  root->SetActive(true);
  return floor;
}
