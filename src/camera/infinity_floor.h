// An endless floor: nine square tiles in a 3 x 3 grid that re-centres under a moving object, so the
// row or column left behind wraps round to the far side. Each tile reports once it has settled at
// a new place.
#pragma once

#include <array>

#include "platform/scene/component.h"
#include "platform/scene/event.h"
#include "platform/scene/game_object.h"
#include "platform/scene/math.h"

class InfinityView;

/// The floor that follows `PlayerObject`.
class InfinityFloor : public zen::Behaviour {
 public:
  /// The object the floor follows.
  zen::Ref<zen::GameObject> PlayerObject;
  /// The tiles, in row order ([0, 0], [0, 1], ... [2, 2]).
  std::array<zen::Ref<InfinityView>, 9> floorViews;
  /// Edge length of a square tile; a tile's position is its minimum corner.
  float size = 10;

  void Start() override;
  void Update() override;

  /// A floor of nine plain square tiles of `color` at height `y` under `parent`, its centre tile
  /// centred on the parent's origin; it follows `PlayerObject` once that is set.
  static InfinityFloor* BuildPlain(zen::Transform* parent, const zen::Color& color, float size, float y);

  /// The tile at grid row `r`, column `c` now; [1, 1] is the centre.
  InfinityView* At(int r, int c) const { return _terrainGrid[size_t(r)][size_t(c)].get(); }

 private:
  void LayOut();
  std::array<std::array<zen::Ref<InfinityView>, 3>, 3> _terrainGrid{};
};

/// One tile of the endless floor.
class InfinityView : public zen::Behaviour {
 public:
  /// Raised with the tile once it has settled at a new place.
  static inline zen::Event<void(InfinityView*)> OnChange;

  /// Kept for the scene; not used.
  zen::Ref<zen::GameObject> attachedFloor;
  /// A move is being watched.
  bool check = true;
  /// No move reported yet.
  bool firstTime = true;
  /// Settle timer, 0 to 1 over 0.2 s.
  float dt = 0;
  /// New position, previous position, position at the last report.
  zen::Vec3 currentVect, lastVect, lastPosition;

  /// Marks the tile as just placed: the settle watch starts again.
  void Check();
  void Update() override;
};
