// The navigation backend on Recast and Detour linked into the program.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nav/internal/nav_backend.h"

namespace zen::internal {
namespace {

// NavPolyRef arrays go straight into Detour calls as dtPolyRef arrays, so a Detour built with
// 64-bit references must not compile here.
static_assert(sizeof(dtPolyRef) == sizeof(NavPolyRef), "Detour's polygon references are 32-bit");
// Read copies up to this many corners into fixed arrays of NavAgentState; a larger Detour limit
// would write past them.
static_assert(DT_CROWDAGENT_MAX_CORNERS == kMaxAgentCorners);
// ToDetour passes the update flags through unchanged, so the bits must agree.
static_assert(DT_CROWD_ANTICIPATE_TURNS == kCrowdAnticipateTurns &&
              DT_CROWD_OBSTACLE_AVOIDANCE == kCrowdObstacleAvoidance &&
              DT_CROWD_SEPARATION == kCrowdSeparation && DT_CROWD_OPTIMIZE_TOPO == kCrowdOptimizeTopo);
// Read hands out Detour's target state as a plain number, which callers compare with the kTarget
// constants.
static_assert(int(DT_CROWDAGENT_TARGET_VALID) == kTargetValid &&
              int(DT_CROWDAGENT_TARGET_FAILED) == kTargetFailed &&
              int(DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) == kTargetWaitingForPath &&
              int(DT_CROWDAGENT_TARGET_VELOCITY) == kTargetVelocity &&
              int(DT_STRAIGHTPATH_END) == kStraightPathEnd);

// Frees every Recast intermediate on every path out of the bake.
struct RecastScratch {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // Recast's free functions accept null, so an early return is fine with later steps never
  // allocated.
  ~RecastScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// The Detour data of the last surfaces baked, by their exact input: a level set up again (the level
// bot sets a level up for each seed it plays) takes its surface from here, byte for byte the same.
struct BakedSurface {
  // The full input bytes from KeyOf, not a hash, so equal keys mean equal input.
  std::string key;
  // A separate copy of the tile data, because the mesh made from the original frees that one when
  // it goes.
  std::vector<unsigned char> data;
  // Kept because a hit skips the step that counts the polygons.
  int polygons = 0;
};
constexpr size_t kBakedSurfacesKept = 4;
// One list for the whole process, oldest bake first. A hit does not move its entry, so eviction
// goes by age and not by use.
std::vector<BakedSurface>& BakedSurfaces() {
  static std::vector<BakedSurface> kept;
  return kept;
}

// The count goes in front of the elements so that neighbouring lists can't run together: {1, 2}
// then {3} would otherwise give the same bytes as {1} then {2, 3}. T must be a plain type without
// padding.
template <class T>
void AppendBytes(std::string& k, const std::vector<T>& v) {
  const uint64_t n = v.size();
  k.append(reinterpret_cast<const char*>(&n), sizeof n);
  k.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

std::string KeyOf(const std::vector<float>& verts, const std::vector<int>& ground,
                  const std::vector<int>& blocking, const NavBakeConfig& c) {
  std::string k;
  AppendBytes(k, verts);
  AppendBytes(k, ground);
  AppendBytes(k, blocking);
  // Field by field: the struct's padding is no part of the input.
  static_assert(sizeof(NavBakeConfig) == 16 * 4, "a new bake setting must join the key of kept surfaces");
  // These 9 floats and the 7 ints below make up the 16 four-byte fields the assertion counts. A
  // new setting must go into one of the two arrays as well as into the count.
  const float floats[] = {c.cs,
                          c.ch,
                          c.walkableSlopeAngle,
                          c.maxSimplificationError,
                          c.detailSampleDist,
                          c.detailSampleMaxError,
                          c.agentHeight,
                          c.agentRadius,
                          c.agentClimb};
  const int ints[] = {c.walkableHeight, c.walkableClimb,   c.walkableRadius, c.maxEdgeLen,
                      c.minRegionArea,  c.mergeRegionArea, c.maxVertsPerPoly};
  k.append(reinterpret_cast<const char*>(floats), sizeof floats);
  k.append(reinterpret_cast<const char*>(ints), sizeof ints);
  return k;
}

}  // namespace

struct NavBackendMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  // The query points into the mesh, so it is freed first.
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

NavBackendMesh::NavBackendMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the complete Impl, which the header only declares.
NavBackendMesh::~NavBackendMesh() = default;

// Looks for a kept surface with the same input first and runs the Recast steps only when there is
// none; both ways end in `make`. `failedStep` is written only on failure, so a caller that tells
// an empty surface from an error by it must pass it in empty.
std::unique_ptr<NavBackendMesh> NavBackendMesh::Bake(const std::vector<float>& verts,
                                                     const std::vector<int>& ground,
                                                     const std::vector<int>& blocking, const NavBakeConfig& c,
                                                     std::string& failedStep, int& polygons) {
  polygons = 0;
  auto fail = [&](const char* step) {
    failedStep = step;
    return nullptr;
  };
  // The mesh and its query over Detour data; the mesh owns `data` from here on.
  auto make = [&](unsigned char* data, int dataSize) -> std::unique_ptr<NavBackendMesh> {
    std::unique_ptr<NavBackendMesh> out(new NavBackendMesh());
    Impl& m = *out->impl_;
    m.mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA makes the mesh release `data` with dtFree, so the buffer has to come from
    // Detour's allocator.
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
      dtFree(data);  // a failed init leaves the data unowned
      return fail("Detour mesh");
    }
    m.query = dtAllocNavMeshQuery();
    // 2048 is the size of the query's node pool. A search that uses it up can still succeed with a
    // path that stops short of the goal.
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, 2048))) return fail("Detour query");
    m.filter.setIncludeFlags(0xffff);
    m.filter.setExcludeFlags(0);
    return out;
  };
  std::string key = KeyOf(verts, ground, blocking, c);
  for (const BakedSurface& b : BakedSurfaces()) {
    if (b.key != key) continue;
    // Each mesh gets its own copy, since it frees its data while the kept bytes must serve later
    // bakes.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(b.data.size()), DT_ALLOC_PERM));
    if (!data) return fail("Detour data");
    std::memcpy(data, b.data.data(), b.data.size());
    polygons = b.polygons;
    return make(data, int(b.data.size()));
  }
  // Three floats make a vertex and three indices a triangle: 12 floats and 6 ground indices are 4
  // vertices and 2 triangles.
  const int nverts = int(verts.size() / 3);
  const int nground = int(ground.size() / 3), nblocking = int(blocking.size() / 3);
  rcConfig cfg;
  // Fields not set below, such as the border and tile sizes, stay 0: the surface is built as one
  // piece.
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = c.cs;
  cfg.ch = c.ch;
  cfg.walkableSlopeAngle = c.walkableSlopeAngle;
  cfg.walkableHeight = c.walkableHeight;
  cfg.walkableClimb = c.walkableClimb;
  cfg.walkableRadius = c.walkableRadius;
  cfg.maxEdgeLen = c.maxEdgeLen;
  cfg.maxSimplificationError = c.maxSimplificationError;
  cfg.minRegionArea = c.minRegionArea;
  cfg.mergeRegionArea = c.mergeRegionArea;
  cfg.maxVertsPerPoly = c.maxVertsPerPoly;
  cfg.detailSampleDist = c.detailSampleDist;
  cfg.detailSampleMaxError = c.detailSampleMaxError;
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Leaves room for an agent above the highest vertex: with vertices from y 0 to 3 and an agent
  // height of 2, the field reaches up to 5.
  cfg.bmax[1] += c.agentHeight;
  // Needs the final bounds and cell size. An extent of 10 units with cs 0.25 gives 40 cells.
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  RecastScratch r;
  // One buffer serves both passes, so it takes the larger count: 100 ground and 40 blocking
  // triangles need 100 entries.
  std::vector<unsigned char> areas(size_t(std::max(nground, nblocking)), RC_NULL_AREA);
  r.solid = rcAllocHeightfield();
  if (!r.solid ||
      !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  // Only sets the entries of triangles flat enough to walk on. Steeper ones keep RC_NULL_AREA and
  // are still rasterised, as solid but unwalkable surface.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, ground.data(), nground,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, ground.data(), areas.data(), nground, *r.solid,
                            cfg.walkableClimb))
    return fail("rasterising the ground");
  if (nblocking > 0) {
    // The ground pass left walkable marks in the buffer, and blocking triangles with the same
    // indices would inherit them.
    std::fill(areas.begin(), areas.end(), RC_NULL_AREA);
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, blocking.data(), areas.data(), nblocking, *r.solid,
                              cfg.walkableClimb))
      return fail("rasterising the obstacles");
  }
  // Runs before the ledge filter because it can make spans walkable again: an unwalkable span
  // whose top is within the climb of a walkable one beneath it takes over that area. In the other
  // order it could undo ledges already removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
  // Removes floor with less free height above it than the agent needs.
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

  // From here on the steps work on the open space above the solid spans, and each step reads what
  // the one before it stored in `chf`.
  r.chf = rcAllocCompactHeightfield();
  if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
    return fail("compact heightfield");
  // Pulls the walkable area in from walls and edges by the agent's radius, so that paths can treat
  // the agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return fail("erosion");
  // rcBuildRegions grows its regions from these distances, so this has to come first.
  if (!rcBuildDistanceField(&ctx, *r.chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  r.cset = rcAllocContourSet();
  if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
    return fail("contours");
  r.pmesh = rcAllocPolyMesh();
  if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return fail("polygons");
  // Adds height detail to the polygons, sampled from `chf`, so heights on them follow the ground
  // more closely.
  r.dmesh = rcAllocPolyMeshDetail();
  if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *r.dmesh))
    return fail("detail mesh");
  // No walkable ground is a valid outcome, so it returns without naming a step. It must leave
  // here, as dtCreateNavMeshData refuses input without polygons.
  if (r.pmesh->npolys == 0) return nullptr;
  polygons = r.pmesh->npolys;
  // Queries skip polygons whose flags the filter excludes; 0 would exclude everything.
  for (int i = 0; i < r.pmesh->npolys; ++i) r.pmesh->flags[i] = 1;

  dtNavMeshCreateParams p;
  // The zeroed off-mesh fields mean the surface has no extra links such as jumps.
  std::memset(&p, 0, sizeof(p));
  p.verts = r.pmesh->verts;
  p.vertCount = r.pmesh->nverts;
  p.polys = r.pmesh->polys;
  p.polyAreas = r.pmesh->areas;
  p.polyFlags = r.pmesh->flags;
  p.polyCount = r.pmesh->npolys;
  p.nvp = r.pmesh->nvp;
  p.detailMeshes = r.dmesh->meshes;
  p.detailVerts = r.dmesh->verts;
  p.detailVertsCount = r.dmesh->nverts;
  p.detailTris = r.dmesh->tris;
  p.detailTriCount = r.dmesh->ntris;
  // These three are in world units, whereas the fields of the same name in `cfg` count cells.
  p.walkableHeight = c.agentHeight;
  p.walkableRadius = c.agentRadius;
  p.walkableClimb = c.agentClimb;
  rcVcopy(p.bmin, r.pmesh->bmin);
  rcVcopy(p.bmax, r.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  // The tree spares box lookups such as FindNearestPoly from testing every polygon.
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&p, &data, &dataSize)) return fail("Detour data");

  std::vector<BakedSurface>& kept = BakedSurfaces();
  // The fifth different surface pushes out the first.
  if (kept.size() >= kBakedSurfacesKept) kept.erase(kept.begin());
  // The bytes are copied before `make` takes over `data`, which it may already have freed when it
  // returns.
  kept.push_back({std::move(key), std::vector<unsigned char>(data, data + dataSize), polygons});
  return make(data, dataSize);
}

// A failed query and an empty box both give 0; read `nearest` only when the result is not 0.
NavPolyRef NavBackendMesh::FindNearestPoly(const float center[3], const float halfExtents[3],
                                           float nearest[3]) const {
  dtPolyRef ref = 0;
  if (dtStatusFailed(impl_->query->findNearestPoly(center, halfExtents, &impl_->filter, &ref, nearest)))
    return 0;
  return ref;
}

// Detour also counts a partial path as success, so true does not mean the goal was reached:
// compare the last entry of `path` with `endRef`.
bool NavBackendMesh::FindPath(NavPolyRef startRef, NavPolyRef endRef, const float start[3],
                              const float end[3], NavPolyRef* path, int* count, int maxPath) const {
  return dtStatusSucceed(
      impl_->query->findPath(startRef, endRef, start, end, &impl_->filter, path, count, maxPath));
}

bool NavBackendMesh::ClosestPointOnPoly(NavPolyRef ref, const float p[3], float closest[3]) const {
  return dtStatusSucceed(impl_->query->closestPointOnPoly(ref, p, closest, nullptr));
}

// The two nulls skip the per-corner flags and polygon references, so callers get positions only.
bool NavBackendMesh::FindStraightPath(const float start[3], const float end[3], const NavPolyRef* path,
                                      int pathCount, float* corners, int* cornerCount, int maxCorners) const {
  return dtStatusSucceed(impl_->query->findStraightPath(start, end, path, pathCount, corners, nullptr,
                                                        nullptr, cornerCount, maxCorners));
}

// Detour sets `t` to the largest float when the ray reaches `end` unhindered; otherwise it is the
// fraction of the way to the wall.
bool NavBackendMesh::Raycast(NavPolyRef startRef, const float start[3], const float end[3], float* t,
                             float normal[3], NavPolyRef* path, int* count, int maxPath) const {
  return dtStatusSucceed(
      impl_->query->raycast(startRef, start, end, &impl_->filter, t, normal, path, count, maxPath));
}

// Fails when `p` lies outside the polygon seen from above, so a point must first be matched to its
// polygon.
bool NavBackendMesh::GetPolyHeight(NavPolyRef ref, const float p[3], float* height) const {
  return dtStatusSucceed(impl_->query->getPolyHeight(ref, p, height));
}

struct NavBackendCrowd::Impl {
  dtCrowd* crowd = nullptr;
  ~Impl() { dtFreeCrowd(crowd); }
};

namespace {
dtCrowdAgentParams ToDetour(const NavAgentParams& a) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.maxAcceleration;
  p.maxSpeed = a.maxSpeed;
  p.collisionQueryRange = a.collisionQueryRange;
  p.pathOptimizationRange = a.pathOptimizationRange;
  p.separationWeight = a.separationWeight;
  p.updateFlags = a.updateFlags;
  p.obstacleAvoidanceType = a.obstacleAvoidanceType;
  // Picks the crowd's own first filter; the filter in NavBackendMesh::Impl is not used for agents.
  p.queryFilterType = 0;
  return p;
}
}  // namespace

NavBackendCrowd::NavBackendCrowd() : impl_(std::make_unique<Impl>()) {}
NavBackendCrowd::~NavBackendCrowd() = default;

// The crowd keeps a pointer to the Detour mesh, so `mesh` must outlive it.
std::unique_ptr<NavBackendCrowd> NavBackendCrowd::Create(int maxAgents, float maxAgentRadius,
                                                         const NavBackendMesh& mesh) {
  std::unique_ptr<NavBackendCrowd> out(new NavBackendCrowd());
  out->impl_->crowd = dtAllocCrowd();
  if (!out->impl_->crowd || !out->impl_->crowd->init(maxAgents, maxAgentRadius, mesh.impl().mesh))
    return nullptr;
  return out;
}

void NavBackendCrowd::SetAvoidance(int index, float velBias, int divs, int rings, int depth) {
  // Starts from the current values so that the fields not named here keep Detour's settings.
  // Agents select this set through obstacleAvoidanceType.
  dtObstacleAvoidanceParams p = *impl_->crowd->getObstacleAvoidanceParams(index);
  p.velBias = velBias;
  p.adaptiveDivs = (unsigned char)divs;
  p.adaptiveRings = (unsigned char)rings;
  p.adaptiveDepth = (unsigned char)depth;
  impl_->crowd->setObstacleAvoidanceParams(index, &p);
}

int NavBackendCrowd::AddAgent(const float pos[3], const NavAgentParams& a) {
  const dtCrowdAgentParams p = ToDetour(a);
  return impl_->crowd->addAgent(pos, &p);
}

void NavBackendCrowd::RemoveAgent(int idx) { impl_->crowd->removeAgent(idx); }

// Replaces all parameters including the update flags, so it overrides an earlier SetAvoidanceOn.
void NavBackendCrowd::UpdateParams(int idx, const NavAgentParams& a) {
  const dtCrowdAgentParams p = ToDetour(a);
  impl_->crowd->updateAgentParameters(idx, &p);
}

// Only records the request; the path is worked out in later Update calls, and Read shows the
// progress in targetState.
void NavBackendCrowd::RequestMoveTarget(int idx, NavPolyRef ref, const float pos[3]) {
  impl_->crowd->requestMoveTarget(idx, ref, pos);
}

void NavBackendCrowd::RequestMoveVelocity(int idx, const float vel[3]) {
  impl_->crowd->requestMoveVelocity(idx, vel);
}

void NavBackendCrowd::ResetMoveTarget(int idx) { impl_->crowd->resetMoveTarget(idx); }

void NavBackendCrowd::SetAvoidanceOn(int idx, bool on) {
  // Edits the live agent, leaving its other flags alone: flags 19 (1 + 2 + 16) become 17 when off
  // and 19 again when on.
  dtCrowdAgent* ag = impl_->crowd->getEditableAgent(idx);
  if (on)
    ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  else
    ag->params.updateFlags &= (unsigned char)~DT_CROWD_OBSTACLE_AVOIDANCE;
}

// The null means no debug information is collected.
void NavBackendCrowd::Update(float dt) { impl_->crowd->update(dt, nullptr); }

void NavBackendCrowd::Read(int idx, NavAgentState& out) const {
  const dtCrowdAgent* ag = impl_->crowd->getAgent(idx);
  std::memcpy(out.npos, ag->npos, sizeof(out.npos));
  std::memcpy(out.vel, ag->vel, sizeof(out.vel));
  std::memcpy(out.targetPos, ag->targetPos, sizeof(out.targetPos));
  out.ncorners = ag->ncorners;
  // Copies only the corners in use: 2 corners are 6 floats. Later entries of `out` keep their old
  // contents, so readers must stop at ncorners.
  std::memcpy(out.cornerVerts, ag->cornerVerts, sizeof(float) * 3 * size_t(ag->ncorners));
  std::memcpy(out.cornerFlags, ag->cornerFlags, size_t(ag->ncorners));
  out.targetState = ag->targetState;
  out.partial = ag->partial;
  out.maxAcceleration = ag->params.maxAcceleration;
}

}  // namespace zen::internal
