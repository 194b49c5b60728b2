/*
 * Bakes triangles and boxes into a navigation mesh and answers point, path and ray queries on it.
 * Bake checks the input, merges everything into one vertex list with separate ground and blocking
 * triangles, converts the settings to voxel units and then measures how far the result floats
 * above the real ground. Queries first snap their points to the mesh, work at mesh height, and
 * subtract that lift from the positions they return. A failed bake logs a warning and returns
 * nullptr.
 */
#include "platform/nav/nav_mesh_data.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/nav/internal/nav_mesh_data_impl.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

// Caps both the polygons and the corners of one query, so the buffers can live on the stack.
constexpr int kMaxPathPolys = 256;

// Twelve triangles of a box, wound so that Cross(b - a, c - a) points out of the box.
void AppendBox(const NavBox& b, std::vector<float>& verts, std::vector<int>& tris) {
  // Each pass emits one face. Taking u and v cyclically after the axis makes the corner order wind
  // towards the positive axis: for axis 1, u is z and v is x, and z cross x is +y. The opposite
  // face therefore needs its triangles flipped, which is found by comparing the winding with the
  // rotated normal.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 n;
      n[axis] = float(sign);
      Vec3 corner[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        Vec3 local;
        local[axis] = sign * b.halfExtents[axis];
        local[u] = su[k] * b.halfExtents[u];
        local[v] = sv[k] * b.halfExtents[v];
        corner[k] = b.center + b.rotation * local;
      }
      const bool flip = Dot(Cross(corner[1] - corner[0], corner[2] - corner[0]), b.rotation * n) < 0;
      // The list holds three floats per vertex, so its size over three is the index of this face's
      // first corner. Faces share no vertices.
      const int base = int(verts.size() / 3);
      for (const Vec3& c : corner) verts.insert(verts.end(), {c.x, c.y, c.z});
      if (flip)
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      else
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
}

std::unique_ptr<NavMeshData> Fail(const char* step) {
  Log::Warningf("NavMesh bake failed: %s", step);
  return nullptr;
}

}  // namespace

NavMeshData::NavMeshData() : impl_(std::make_unique<internal::NavMeshDataImpl>()) {}
NavMeshData::~NavMeshData() = default;

std::unique_ptr<NavMeshData> NavMeshData::Bake(const NavBuildInput& input, const NavBuildSettings& s) {
  const auto t0 = std::chrono::steady_clock::now();
  if (s.cellSize <= 0 || s.cellHeight <= 0 || s.agentHeight <= 0 || s.agentRadius < 0) {
    Log::Warning("NavMesh bake failed: cell size, cell height and agent height must be positive");
    return nullptr;
  }
  const int nInput = int(input.vertices.size());
  // Runs on the caller's lists before any box is added, so indices are checked against the
  // caller's own vertices alone.
  auto validIndices = [&](const std::vector<int>& idx) {
    if (idx.size() % 3 != 0) return false;
    for (int i : idx)
      if (i < 0 || i >= nInput) return false;
    return true;
  };
  if (!validIndices(input.indices) || !validIndices(input.obstacleIndices)) {
    Log::Warning("NavMesh bake failed: triangle indices must be triples within the vertex list");
    return nullptr;
  }

  // One vertex list; ground triangles first, then blocking ones (rasterised after the ground so
  // that a blocking span never inherits the walkable flag of the ground it covers).
  std::vector<float> verts;
  // A box adds 6 faces of 4 corners of 3 floats, hence 72.
  verts.reserve(size_t(nInput) * 3 + (input.groundBoxes.size() + input.obstacles.size()) * 72);
  // Input vertices go first so that the caller's indices stay valid without an offset; box corners
  // follow them.
  for (const Vec3& v : input.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
  std::vector<int> ground = input.indices, blocking = input.obstacleIndices;
  for (const NavBox& b : input.groundBoxes) AppendBox(b, verts, ground);
  for (const NavObstacle& o : input.obstacles) AppendBox(o.box, verts, blocking);
  const int nground = int(ground.size() / 3);
  if (nground == 0) {
    Log::Warning("NavMesh bake failed: no ground triangles");
    return nullptr;
  }

  internal::NavBakeConfig cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Height and radius round up so that clearance is never less than the agent needs, while climb
  // rounds down so that no step exceeds its limit. The defaults give 20 cells of height, 4 of
  // climb and 2 of radius.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes are areas in cells, so the per-side setting is squared: the default 4 drops
  // islands under 16 cells.
  cfg.minRegionArea = s.minRegionSize * s.minRegionSize;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.agentHeight = s.agentHeight;
  cfg.agentRadius = s.agentRadius;
  cfg.agentClimb = s.agentClimb;

  std::string failedStep;
  int polygons = 0;
  std::unique_ptr<internal::NavBackendMesh> mesh =
      internal::NavBackendMesh::Bake(verts, ground, blocking, cfg, failedStep, polygons);
  if (!mesh) {
    if (!failedStep.empty()) return Fail(failedStep.c_str());
    Log::Warning(
        "NavMesh bake failed: the geometry has no walkable surface (check that ground faces wind upwards)");
    return nullptr;
  }

  std::unique_ptr<NavMeshData> out(new NavMeshData());
  internal::NavMeshDataImpl& m = *out->impl_;
  m.settings = s;
  m.polygons = polygons;
  // The mesh must be in place before the lift is measured below, because Nearest searches it.
  m.mesh = std::move(mesh);

  // The surface follows the tops of voxel columns, a little above the real ground. Measure that
  // lift at ground triangle centres so that positions handed out sit on the ground.
  std::vector<float> lifts;
  // Spreads the samples over the ground list and bounds their number: 1000 triangles give a step
  // of 15 and 67 samples, and fewer than 128 triangles are all sampled.
  const int step = std::max(1, nground / 64);
  for (int t = 0; t < nground; t += step) {
    Vec3 a{verts[ground[t * 3] * 3], verts[ground[t * 3] * 3 + 1], verts[ground[t * 3] * 3 + 2]};
    Vec3 b{verts[ground[t * 3 + 1] * 3], verts[ground[t * 3 + 1] * 3 + 1], verts[ground[t * 3 + 1] * 3 + 2]};
    Vec3 c{verts[ground[t * 3 + 2] * 3], verts[ground[t * 3 + 2] * 3 + 1], verts[ground[t * 3 + 2] * 3 + 2]};
    const Vec3 centre = (a + b + c) / 3.f;
    Vec3 q;
    if (!m.Nearest(centre, cfg.cs, s.agentClimb + cfg.ch, q)) continue;
    // A sideways shift means the centre itself is not covered, for example near a carved edge, so
    // the height found belongs to another spot and would distort the lift.
    if (std::abs(q.x - centre.x) > 1e-3f || std::abs(q.z - centre.z) > 1e-3f) continue;
    lifts.push_back(q.y - centre.y);
  }
  if (!lifts.empty()) {
    // The median keeps a few odd samples, such as a centre matched to a neighbouring level, from
    // shifting every returned position.
    std::nth_element(lifts.begin(), lifts.begin() + lifts.size() / 2, lifts.end());
    m.lift = lifts[lifts.size() / 2];
  }
  m.bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

bool NavMeshData::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  // Written as a negation so that NaN is rejected along with zero and negative distances.
  if (!(maxDistance > 0)) return false;
  Vec3 q;
  if (!impl_->Nearest(point, maxDistance, maxDistance, q)) return false;
  q.y -= impl_->lift;
  const float d = Distance(q, point);
  // The search covers a box, whose corners lie farther away than maxDistance. With a limit of 1, a
  // point offset by 0.9 in both x and z is about 1.27 away and is refused here.
  if (d > maxDistance) return false;
  hit.position = q;
  hit.normal = Vec3::Up();
  hit.distance = d;
  hit.hit = true;
  return true;
}

bool NavMeshData::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
  path.ClearCorners();
  const internal::NavMeshDataImpl& m = *impl_;
  // Both ends must lie near the surface: with the default settings, within 1 unit sideways and 2
  // units up or down.
  const float half = std::max(1.f, m.settings.agentRadius * 2), up = m.settings.agentHeight;
  Vec3 a, b;
  const internal::NavPolyRef ra = m.Nearest(from, half, up, a), rb = m.Nearest(to, half, up, b);
  if (!ra || !rb) return false;
  internal::NavPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  const float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z};
  if (!m.mesh->FindPath(ra, rb, fa, fb, polys, &npolys, kMaxPathPolys) || npolys == 0) return false;
  // A partial path ends at the reachable point nearest the goal.
  float end[3] = {fb[0], fb[1], fb[2]};
  // The goal was reached only if the last polygon is the one that holds it.
  const bool partial = polys[npolys - 1] != rb;
  if (partial) m.mesh->ClosestPointOnPoly(polys[npolys - 1], fb, end);
  float corners[kMaxPathPolys * 3];
  int ncorners = 0;
  if (!m.mesh->FindStraightPath(fa, end, polys, npolys, corners, &ncorners, kMaxPathPolys)) return false;
  path.corners.reserve(size_t(ncorners));
  for (int i = 0; i < ncorners; ++i)
    path.corners.push_back({corners[i * 3], corners[i * 3 + 1] - m.lift, corners[i * 3 + 2]});
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

// A start away from the surface also returns false, but with hit left at its defaults, whereas an
// unobstructed line fills in the end position and distance.
bool NavMeshData::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  const internal::NavMeshDataImpl& m = *impl_;
  Vec3 a;
  const internal::NavPolyRef ra =
      m.Nearest(from, std::max(1.f, m.settings.agentRadius * 2), m.settings.agentHeight, a);
  if (!ra) return false;
  // Raises the target by the lift so that both ends are at mesh height, as the snapped start
  // already is.
  const float fa[3] = {a.x, a.y, a.z}, fb[3] = {to.x, to.y + m.lift, to.z};
  float t = 0, normal[3] = {0, 0, 0};
  internal::NavPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  if (!m.mesh->Raycast(ra, fa, fb, &t, normal, polys, &npolys, kMaxPathPolys)) return false;
  // The ray parameter runs from 0 at the start to 1 at the target, and a value above 1 means no
  // border was met. On a 10 unit line, t = 0.4 stops 4 units along.
  const bool blocked = t <= 1.f;
  float p[3];
  const float k = blocked ? t : 1.f;
  for (int i = 0; i < 3; ++i) p[i] = fa[i] + (fb[i] - fa[i]) * k;
  float h = p[1];
  // Interpolating between the ends ignores slopes and steps in between, so the height is taken
  // from the last polygon crossed when it can be read.
  if (npolys > 0 && m.mesh->GetPolyHeight(polys[npolys - 1], p, &h)) p[1] = h;
  hit.position = {p[0], p[1] - m.lift, p[2]};
  hit.normal = blocked ? Vec3{normal[0], normal[1], normal[2]} : Vec3::Up();
  // Measured in the ground plane from the caller's point, so height differences do not count.
  hit.distance = Distance(Vec3{from.x, 0, from.z}, Vec3{p[0], 0, p[2]});
  hit.hit = blocked;
  return blocked;
}

const NavBuildSettings& NavMeshData::settings() const { return impl_->settings; }
int NavMeshData::polygonCount() const { return impl_->polygons; }
float NavMeshData::surfaceLift() const { return impl_->lift; }
double NavMeshData::bakeMilliseconds() const { return impl_->bakeMs; }

}  // namespace zen
