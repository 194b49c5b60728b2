// The browser's navigation backend, the C++ half: every call goes to nav_backend_web.js, which
// drives Recast/Detour's own wasm build. Objects live there under integer handles; numbers cross
// through our heap.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/nav/internal/nav_backend.h"

// clang-format off
EM_JS(int, zen_nav_bake, (const float* verts, int nverts, const int* ground, int nground, const int* blocking,
                          int nblocking, const void* cfg, int* polygons), {
  return Module['zenNav'].bake(verts, nverts, ground, nground, blocking, nblocking, cfg, polygons);
});
EM_JS(void, zen_nav_destroy_mesh, (int h), { Module['zenNav'].destroyMesh(h); });
EM_JS(unsigned, zen_nav_nearest, (int h, const float* c, const float* ext, float* out), {
  return Module['zenNav'].findNearestPoly(h, c, ext, out);
});
EM_JS(int, zen_nav_find_path, (int h, unsigned a, unsigned b, const float* pa, const float* pb, unsigned* path,
                               int* count, int max), {
  return Module['zenNav'].findPath(h, a, b, pa, pb, path, count, max);
});
EM_JS(int, zen_nav_closest_point, (int h, unsigned ref, const float* p, float* out), {
  return Module['zenNav'].closestPointOnPoly(h, ref, p, out);
});
EM_JS(int, zen_nav_straight_path, (int h, const float* a, const float* b, const unsigned* path, int n,
                                   float* corners, int* count, int max), {
  return Module['zenNav'].findStraightPath(h, a, b, path, n, corners, count, max);
});
EM_JS(int, zen_nav_raycast, (int h, unsigned ref, const float* a, const float* b, float* t, float* normal,
                             unsigned* path, int* count, int max), {
  return Module['zenNav'].raycast(h, ref, a, b, t, normal, path, count, max);
});
EM_JS(int, zen_nav_poly_height, (int h, unsigned ref, const float* p, float* out), {
  return Module['zenNav'].getPolyHeight(h, ref, p, out);
});
EM_JS(int, zen_nav_create_crowd, (int mesh, int maxAgents, float maxRadius), {
  return Module['zenNav'].createCrowd(mesh, maxAgents, maxRadius);
});
EM_JS(void, zen_nav_destroy_crowd, (int h), { Module['zenNav'].destroyCrowd(h); });
EM_JS(void, zen_nav_set_avoidance, (int h, int index, float velBias, int divs, int rings, int depth), {
  Module['zenNav'].setAvoidance(h, index, velBias, divs, rings, depth);
});
EM_JS(int, zen_nav_add_agent, (int h, const float* pos, const void* params), {
  return Module['zenNav'].addAgent(h, pos, params);
});
EM_JS(void, zen_nav_remove_agent, (int h, int idx), { Module['zenNav'].removeAgent(h, idx); });
EM_JS(void, zen_nav_update_params, (int h, int idx, const void* params), {
  Module['zenNav'].updateParams(h, idx, params);
});
EM_JS(void, zen_nav_move_target, (int h, int idx, unsigned ref, const float* pos), {
  Module['zenNav'].requestMoveTarget(h, idx, ref, pos);
});
EM_JS(void, zen_nav_move_velocity, (int h, int idx, const float* vel), {
  Module['zenNav'].requestMoveVelocity(h, idx, vel);
});
EM_JS(void, zen_nav_reset_target, (int h, int idx), { Module['zenNav'].resetMoveTarget(h, idx); });
// slots and avoid are parallel arrays of count entries; out has to hold count records of
// kRecordFloats floats, in the same order as slots.
EM_JS(void, zen_nav_update, (int h, float dt, const int* slots, int count, const unsigned char* avoid, float* out), {
  Module['zenNav'].update(h, dt, slots, count, avoid, out);
});
// clang-format on

namespace zen::internal {
namespace {

// What the JavaScript half reads: NavBakeConfig and NavAgentParams as plain 32-bit fields.
static_assert(sizeof(NavBakeConfig) == 16 * 4, "the bake settings cross as 16 numbers");
// NavAgentParams crosses as a raw address, so the two one-byte fields are pinned to bytes 28 and
// 29. A field inserted before them stops the build here instead of shifting what the JavaScript
// half reads.
static_assert(offsetof(NavAgentParams, updateFlags) == 28 &&
              offsetof(NavAgentParams, obstacleAvoidanceType) == 29);

// Names for the bake steps, indexed by the negated result of zen_nav_bake: -5 gives "erosion". The
// order has to stay in step with the numbers the JavaScript half returns. Entry 0 is not reached,
// because only negative results are looked up.
const char* const kSteps[] = {"",
                              "heightfield",
                              "rasterising the ground",
                              "rasterising the obstacles",
                              "compact heightfield",
                              "erosion",
                              "distance field",
                              "regions",
                              "contours",
                              "polygons",
                              "detail mesh",
                              "Detour data",
                              "Detour mesh",
                              "Detour query"};

// Floats in one agent's record. Read takes position from 0, velocity from 3, target from 6, corner
// points from 9, corner flags from 21, corner count from 25, target state from 26, the partial
// flag from 27 and maximum acceleration from 28. Between 9 and 21 there is room for four corners
// of three floats. A changed layout must be changed in the JavaScript half as well.
constexpr int kRecordFloats = 32;

}  // namespace

// Holds the handle of the JavaScript object; 0 means none, in which case the destructor has
// nothing to release.
struct NavBackendMesh::Impl {
  int handle = 0;
};

NavBackendMesh::NavBackendMesh() : impl_(std::make_unique<Impl>()) {}
NavBackendMesh::~NavBackendMesh() {
  if (impl_->handle) zen_nav_destroy_mesh(impl_->handle);
}

// The result of the call has three meanings: positive is the handle of a new mesh, negative is the
// step that failed, and 0 gives nullptr with failedStep left as the caller had it. Vertices and
// triangles both come as flat triples, so 9 floats count as 3 vertices and 6 indices as 2
// triangles.
std::unique_ptr<NavBackendMesh> NavBackendMesh::Bake(const std::vector<float>& verts,
                                                     const std::vector<int>& ground,
                                                     const std::vector<int>& blocking,
                                                     const NavBakeConfig& cfg, std::string& failedStep,
                                                     int& polygons) {
  polygons = 0;
  const int h = zen_nav_bake(verts.data(), int(verts.size() / 3), ground.data(), int(ground.size() / 3),
                             blocking.data(), int(blocking.size() / 3), &cfg, &polygons);
  if (h < 0) {
    // Caps the step at the last name, so an unknown code such as -20 reads entry 13 and not past
    // the table.
    const int step = std::min(-h, int(std::size(kSteps)) - 1);
    failedStep = kSteps[step];
    return nullptr;
  }
  if (h == 0) return nullptr;
  std::unique_ptr<NavBackendMesh> out(new NavBackendMesh());
  out->impl_->handle = h;
  return out;
}

NavPolyRef NavBackendMesh::FindNearestPoly(const float center[3], const float halfExtents[3],
                                           float nearest[3]) const {
  return zen_nav_nearest(impl_->handle, center, halfExtents, nearest);
}

// The arrays cross as addresses in our heap and are filled in place, so path needs room for
// maxPath refs.
bool NavBackendMesh::FindPath(NavPolyRef startRef, NavPolyRef endRef, const float start[3],
                              const float end[3], NavPolyRef* path, int* count, int maxPath) const {
  return zen_nav_find_path(impl_->handle, startRef, endRef, start, end, path, count, maxPath) != 0;
}

bool NavBackendMesh::ClosestPointOnPoly(NavPolyRef ref, const float p[3], float closest[3]) const {
  return zen_nav_closest_point(impl_->handle, ref, p, closest) != 0;
}

bool NavBackendMesh::FindStraightPath(const float start[3], const float end[3], const NavPolyRef* path,
                                      int pathCount, float* corners, int* cornerCount, int maxCorners) const {
  return zen_nav_straight_path(impl_->handle, start, end, path, pathCount, corners, cornerCount,
                               maxCorners) != 0;
}

bool NavBackendMesh::Raycast(NavPolyRef startRef, const float start[3], const float end[3], float* t,
                             float normal[3], NavPolyRef* path, int* count, int maxPath) const {
  return zen_nav_raycast(impl_->handle, startRef, start, end, t, normal, path, count, maxPath) != 0;
}

bool NavBackendMesh::GetPolyHeight(NavPolyRef ref, const float p[3], float* height) const {
  return zen_nav_poly_height(impl_->handle, ref, p, height) != 0;
}

// Two numberings meet here. avoid and where are indexed by the crowd's agent index and keep the
// size given to Create; slots and records are packed, one entry per live agent. For a live agent,
// slots[where[idx]] == idx. With agents 4, 7 and 2 added in that order, where[7] is 1 and the
// record of agent 7 starts at float 32.
struct NavBackendCrowd::Impl {
  int handle = 0;
  std::vector<int> slots;               // agents in the crowd, in the order they were added
  std::vector<unsigned char> avoid;     // per slot index: avoidance on
  std::vector<int> where;               // slot index -> position in `slots`, -1 when free
  std::vector<float> records;           // per position in `slots`: the state after the last update
  std::vector<unsigned char> avoidOut;  // per position in `slots`, handed to the update
};

NavBackendCrowd::NavBackendCrowd() : impl_(std::make_unique<Impl>()) {}
NavBackendCrowd::~NavBackendCrowd() {
  if (impl_->handle) zen_nav_destroy_crowd(impl_->handle);
}

std::unique_ptr<NavBackendCrowd> NavBackendCrowd::Create(int maxAgents, float maxAgentRadius,
                                                         const NavBackendMesh& mesh) {
  const int h = zen_nav_create_crowd(mesh.impl().handle, maxAgents, maxAgentRadius);
  if (!h) return nullptr;
  std::unique_ptr<NavBackendCrowd> out(new NavBackendCrowd());
  out->impl_->handle = h;
  // Every index starts free, and the table size limits the indices AddAgent accepts to 0 through
  // maxAgents - 1.
  out->impl_->where.assign(size_t(maxAgents), -1);
  out->impl_->avoid.assign(size_t(maxAgents), 1);
  return out;
}

void NavBackendCrowd::SetAvoidance(int index, float velBias, int divs, int rings, int depth) {
  zen_nav_set_avoidance(impl_->handle, index, velBias, divs, rings, depth);
}

int NavBackendCrowd::AddAgent(const float pos[3], const NavAgentParams& p) {
  Impl& m = *impl_;
  const int idx = zen_nav_add_agent(m.handle, pos, &p);
  // Stops a refused agent, or an index beyond the tables, before it is used as a subscript;
  // callers see -1 for both.
  if (idx < 0 || idx >= int(m.where.size())) return -1;
  // Taken before the push, so it is the position the new entry is about to get: 2 when two agents
  // are already present.
  m.where[size_t(idx)] = int(m.slots.size());
  m.slots.push_back(idx);
  m.avoid[size_t(idx)] = (p.updateFlags & kCrowdObstacleAvoidance) != 0;
  // Until the first update the agent stands where it was put, with no target.
  m.records.resize(m.slots.size() * kRecordFloats, 0.f);
  float* r = &m.records[(m.slots.size() - 1) * kRecordFloats];
  std::fill(r, r + kRecordFloats, 0.f);
  std::memcpy(r, pos, sizeof(float) * 3);
  // Read can be called before the first Update and takes maxAcceleration from here; without this
  // it would report 0 until then.
  r[28] = p.maxAcceleration;
  return idx;
}

// Keeps slots and records packed by moving the last agent into the gap, so removal costs the same
// for any crowd size but does not preserve order. With slots 4, 7, 2, removing 4 leaves 2, 7, sets
// where[2] to 0 and copies the record at float 64 to float 0.
void NavBackendCrowd::RemoveAgent(int idx) {
  Impl& m = *impl_;
  // An index out of range or already free is ignored, so removing an agent twice does no harm.
  if (idx < 0 || idx >= int(m.where.size()) || m.where[size_t(idx)] < 0) return;
  zen_nav_remove_agent(m.handle, idx);
  const size_t at = size_t(m.where[size_t(idx)]), last = m.slots.size() - 1;
  if (at != last) {
    m.slots[at] = m.slots[last];
    // slots[at] already names the moved agent, so this redirects that agent's entry and not the
    // removed one's.
    m.where[size_t(m.slots[at])] = int(at);
    std::memcpy(&m.records[at * kRecordFloats], &m.records[last * kRecordFloats],
                sizeof(float) * kRecordFloats);
  }
  m.slots.pop_back();
  m.records.resize(m.slots.size() * kRecordFloats);
  m.where[size_t(idx)] = -1;
}

// Also resets the avoidance switch from updateFlags, overriding an earlier SetAvoidanceOn. idx
// must be within the crowd's tables; it is not checked.
void NavBackendCrowd::UpdateParams(int idx, const NavAgentParams& p) {
  zen_nav_update_params(impl_->handle, idx, &p);
  impl_->avoid[size_t(idx)] = (p.updateFlags & kCrowdObstacleAvoidance) != 0;
}

// The agent's record is not touched here, so Read shows the effect of a request only after the
// next Update.
void NavBackendCrowd::RequestMoveTarget(int idx, NavPolyRef ref, const float pos[3]) {
  zen_nav_move_target(impl_->handle, idx, ref, pos);
}

void NavBackendCrowd::RequestMoveVelocity(int idx, const float vel[3]) {
  zen_nav_move_velocity(impl_->handle, idx, vel);
}

void NavBackendCrowd::ResetMoveTarget(int idx) { zen_nav_reset_target(impl_->handle, idx); }

// Only flips our own flag, without a call into JavaScript; the value crosses with the next Update.
// UpdateParams overwrites it.
void NavBackendCrowd::SetAvoidanceOn(int idx, bool on) { impl_->avoid[size_t(idx)] = on; }

// Steps the whole crowd in one crossing and brings every agent's state back with it, so the Read
// calls that follow are plain memory copies.
void NavBackendCrowd::Update(float dt) {
  Impl& m = *impl_;
  m.avoidOut.resize(m.slots.size());
  // Reorders the switches from agent index to packed position: for slots 2, 7 it sends avoid[2],
  // then avoid[7].
  for (size_t i = 0; i < m.slots.size(); ++i) m.avoidOut[i] = m.avoid[size_t(m.slots[i])];
  m.records.resize(m.slots.size() * kRecordFloats);
  zen_nav_update(m.handle, dt, m.slots.data(), int(m.slots.size()), m.avoidOut.data(), m.records.data());
}

// Unpacks the record left by AddAgent or the last Update. idx must be an agent still in the crowd,
// since a free index has where = -1 and no record.
void NavBackendCrowd::Read(int idx, NavAgentState& out) const {
  const Impl& m = *impl_;
  const float* r = &m.records[size_t(m.where[size_t(idx)]) * kRecordFloats];
  std::memcpy(out.npos, r, sizeof(float) * 3);
  std::memcpy(out.vel, r + 3, sizeof(float) * 3);
  std::memcpy(out.targetPos, r + 6, sizeof(float) * 3);
  // The count arrives as a float and sizes the copies below, so it is clamped to what the corner
  // arrays of NavAgentState can hold.
  out.ncorners = std::clamp(int(r[25]), 0, kMaxAgentCorners);
  std::memcpy(out.cornerVerts, r + 9, sizeof(float) * 3 * size_t(out.ncorners));
  for (int i = 0; i < out.ncorners; ++i) out.cornerFlags[i] = (unsigned char)r[21 + i];
  out.targetState = int(r[26]);
  out.partial = r[27] != 0;
  out.maxAcceleration = r[28];
}

}  // namespace zen::internal
