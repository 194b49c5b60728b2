// The browser's navigation backend, the JavaScript half: drives Recast/Detour's own wasm build
// (npm @recast-navigation/wasm, loaded next to the game's .js) with the same calls the desktop makes
// to the Detour it links. nav_backend_web.cpp reaches these through Module.zenNav; numbers cross as
// our heap's floats and ints, objects stay here under small integer handles.
//
// Loaded as a --pre-js: before main runs, the Recast module is imported and instantiated (a run
// dependency holds the start). A page or a test may hand over an instance as Module.zenRecast.
Module['zenNav'] = (function () {
  var R = null;       // the Recast/Detour module
  var rc = null;      // its Recast functions
  var builder = null; // its Detour mesh builder
  var table = [null]; // handle -> object
  var free = [];

  function put(o) {
    var h = free.length ? free.pop() : table.length;
    table[h] = o;
    return h;
  }
  function take(h) {
    var o = table[h];
    table[h] = null;
    free.push(h);
    return o;
  }
  function f3(ptr) {
    var i = ptr >> 2;
    return [HEAPF32[i], HEAPF32[i + 1], HEAPF32[i + 2]];
  }
  function setF3(ptr, v) {
    var i = ptr >> 2;
    HEAPF32[i] = v[0];
    HEAPF32[i + 1] = v[1];
    HEAPF32[i + 2] = v[2];
  }
  function setVec(ptr, v) {
    var i = ptr >> 2;
    HEAPF32[i] = v.get_x();
    HEAPF32[i + 1] = v.get_y();
    HEAPF32[i + 2] = v.get_z();
  }
  // A Recast-side array holding a copy of `count` values of our heap at `ptr`.
  function floats(ptr, count) {
    var a = new R.FloatArray();
    a.resize(count);
    if (count) R.HEAPF32.set(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + count), a.getDataPointer() >> 2);
    return a;
  }
  function ints(ptr, count) {
    var a = new R.IntArray();
    a.resize(count);
    if (count) R.HEAP32.set(HEAP32.subarray(ptr >> 2, (ptr >> 2) + count), a.getDataPointer() >> 2);
    return a;
  }
  function polys(ptr, count) {
    var a = new R.UnsignedIntArray();
    a.resize(count);
    if (count) R.HEAPU32.set(HEAPU32.subarray(ptr >> 2, (ptr >> 2) + count), a.getDataPointer() >> 2);
    return a;
  }
  function bytes(count, value) {
    var a = new R.UnsignedCharArray();
    a.resize(count);
    if (count) R.HEAPU8.fill(value, a.getDataPointer(), a.getDataPointer() + count);
    return a;
  }

  function filter() {
    var f = new R.dtQueryFilter();
    f.setIncludeFlags(0xffff);
    f.setExcludeFlags(0);
    return f;
  }

  // The Recast pipeline of the desktop bake, step by step with the same numbers. `cfg` points at
  // NavBakeConfig's floats and ints in field order. Answers a mesh handle, 0 for an empty surface,
  // or a negative step number (see kSteps in nav_backend_web.cpp).
  function bake(vertsPtr, nverts, groundPtr, nground, blockPtr, nblocking, cfgPtr, outPolys) {
    var F = HEAPF32, I = HEAP32, c = cfgPtr >> 2;
    var cs = F[c], ch = F[c + 1], slope = F[c + 2];
    var walkableHeight = I[c + 3], walkableClimb = I[c + 4], walkableRadius = I[c + 5];
    var maxEdgeLen = I[c + 6], maxSimplificationError = F[c + 7];
    var minRegionArea = I[c + 8], mergeRegionArea = I[c + 9], maxVertsPerPoly = I[c + 10];
    var detailSampleDist = F[c + 11], detailSampleMaxError = F[c + 12];
    var agentHeight = F[c + 13], agentRadius = F[c + 14], agentClimb = F[c + 15];
    HEAP32[outPolys >> 2] = 0;

    var garbage = [];
    function keep(o) {
      garbage.push(o);
      return o;
    }
    var solid = null, chf = null, cset = null, pmesh = null, dmesh = null;
    function done(result) {
      for (var i = 0; i < garbage.length; ++i) R.destroy(garbage[i]);
      if (solid) rc.freeHeightfield(solid);
      if (chf) rc.freeCompactHeightfield(chf);
      if (cset) rc.freeContourSet(cset);
      if (pmesh) rc.freePolyMesh(pmesh);
      if (dmesh) rc.freePolyMeshDetail(dmesh);
      return result;
    }

    var verts = keep(floats(vertsPtr, nverts * 3));
    var ground = keep(ints(groundPtr, nground * 3));
    var blocking = keep(ints(blockPtr, nblocking * 3));
    var bounds = keep(rc.calcBounds(verts, nverts));
    var bmin = [bounds.get_bmin(0), bounds.get_bmin(1), bounds.get_bmin(2)];
    var bmax = [bounds.get_bmax(0), bounds.get_bmax(1), bounds.get_bmax(2)];
    bmax[1] = Math.fround(bmax[1] + agentHeight);
    var grid = keep(rc.calcGridSize(bmin, bmax, cs));
    var width = grid.get_width(), height = grid.get_height();
    var ctx = keep(new R.rcContext());

    solid = rc.allocHeightfield();
    if (!rc.createHeightfield(ctx, solid, width, height, bmin, bmax, cs, ch)) return done(-1);
    var areas = keep(bytes(Math.max(nground, nblocking), 0));
    rc.markWalkableTriangles(ctx, slope, verts, nverts, ground, nground, areas);
    if (!rc.rasterizeTriangles(ctx, verts, nverts, ground, areas, nground, solid, walkableClimb)) return done(-2);
    if (nblocking > 0) {
      var none = keep(bytes(nblocking, 0));
      if (!rc.rasterizeTriangles(ctx, verts, nverts, blocking, none, nblocking, solid, walkableClimb))
        return done(-3);
    }
    rc.filterLowHangingWalkableObstacles(ctx, walkableClimb, solid);
    rc.filterLedgeSpans(ctx, walkableHeight, walkableClimb, solid);
    rc.filterWalkableLowHeightSpans(ctx, walkableHeight, solid);

    chf = rc.allocCompactHeightfield();
    if (!rc.buildCompactHeightfield(ctx, walkableHeight, walkableClimb, solid, chf)) return done(-4);
    if (!rc.erodeWalkableArea(ctx, walkableRadius, chf)) return done(-5);
    if (!rc.buildDistanceField(ctx, chf)) return done(-6);
    if (!rc.buildRegions(ctx, chf, 0, minRegionArea, mergeRegionArea)) return done(-7);
    cset = rc.allocContourSet();
    // Wall edges tessellated, as rcBuildContours does by default.
    if (!rc.buildContours(ctx, chf, maxSimplificationError, maxEdgeLen, cset, 1)) return done(-8);
    pmesh = rc.allocPolyMesh();
    if (!rc.buildPolyMesh(ctx, cset, maxVertsPerPoly, pmesh)) return done(-9);
    dmesh = rc.allocPolyMeshDetail();
    if (!rc.buildPolyMeshDetail(ctx, pmesh, chf, detailSampleDist, detailSampleMaxError, dmesh)) return done(-10);
    var npolys = pmesh.get_npolys();
    if (npolys === 0) return done(0);
    HEAP32[outPolys >> 2] = npolys;
    // Queries skip polygons whose flags the filter excludes; 0 would exclude everything.
    for (var p = 0; p < npolys; ++p) pmesh.set_flags(p, 1);

    var params = keep(new R.dtNavMeshCreateParams());
    builder.setPolyMeshCreateParams(params, pmesh);
    builder.setPolyMeshDetailCreateParams(params, dmesh);
    params.set_walkableHeight(agentHeight);
    params.set_walkableRadius(agentRadius);
    params.set_walkableClimb(agentClimb);
    for (var k = 0; k < 3; ++k) {
      params.set_bmin(k, pmesh.get_bmin(k));
      params.set_bmax(k, pmesh.get_bmax(k));
    }
    params.set_cs(cs);
    params.set_ch(ch);
    params.set_buildBvTree(true);
    var created = builder.createNavMeshData(params);
    if (!created.get_success()) return done(-11);
    var data = created.get_navMeshData();
    var navMesh = new R.NavMesh();
    if (!navMesh.initSolo(data)) {
      navMesh.destroy();
      return done(-12);
    }
    var query = new R.NavMeshQuery();
    if (!ok(query.init(navMesh, 2048))) {
      query.destroy();
      navMesh.destroy();
      return done(-13);
    }
    return done(put({ navMesh: navMesh, query: query, filter: filter() }));
  }

  var detour = null;
  function ok(status) {
    return detour.statusSucceed(status);
  }

  function destroyMesh(h) {
    var m = take(h);
    if (!m) return;
    m.query.destroy();
    m.navMesh.destroy();
    R.destroy(m.filter);
  }

  function findNearestPoly(h, centerPtr, extPtr, outPtr) {
    var m = table[h];
    var ref = new R.UnsignedIntRef(), pt = new R.Vec3(), over = new R.BoolRef();
    var status = m.query.findNearestPoly(f3(centerPtr), f3(extPtr), m.filter, ref, pt, over);
    var r = ok(status) ? ref.get_value() : 0;
    if (r) setVec(outPtr, pt);
    R.destroy(ref);
    R.destroy(pt);
    R.destroy(over);
    return r;
  }

  function findPath(h, startRef, endRef, startPtr, endPtr, pathPtr, countPtr, maxPath) {
    var m = table[h];
    var path = new R.UnsignedIntArray();
    var status = m.query.findPath(startRef >>> 0, endRef >>> 0, f3(startPtr), f3(endPtr), m.filter, path, maxPath);
    var n = Math.min(path.get_size(), maxPath);
    for (var i = 0; i < n; ++i) HEAPU32[(pathPtr >> 2) + i] = path.get(i);
    HEAP32[countPtr >> 2] = n;
    R.destroy(path);
    return ok(status) ? 1 : 0;
  }

  function closestPointOnPoly(h, ref, pPtr, outPtr) {
    var m = table[h];
    var pt = new R.Vec3(), over = new R.BoolRef();
    var good = ok(m.query.closestPointOnPoly(ref >>> 0, f3(pPtr), pt, over));
    if (good) setVec(outPtr, pt);
    R.destroy(pt);
    R.destroy(over);
    return good ? 1 : 0;
  }

  function findStraightPath(h, startPtr, endPtr, pathPtr, pathCount, cornersPtr, countPtr, maxCorners) {
    var m = table[h];
    var path = polys(pathPtr, pathCount);
    var corners = new R.FloatArray(), flags = new R.UnsignedCharArray(), refs = new R.UnsignedIntArray();
    var count = new R.IntRef();
    var status = m.query.findStraightPath(f3(startPtr), f3(endPtr), path, corners, flags, refs, count, maxCorners, 0);
    var n = Math.min(count.get_value(), maxCorners);
    for (var i = 0; i < n * 3; ++i) HEAPF32[(cornersPtr >> 2) + i] = corners.get(i);
    HEAP32[countPtr >> 2] = n;
    [path, corners, flags, refs, count].forEach(function (o) { R.destroy(o); });
    return ok(status) ? 1 : 0;
  }

  function raycast(h, startRef, startPtr, endPtr, tPtr, normalPtr, pathPtr, countPtr, maxPath) {
    var m = table[h];
    var hit = new R.dtRaycastHit();
    var status = m.query.raycast(startRef >>> 0, f3(startPtr), f3(endPtr), m.filter, 0, hit, 0);
    HEAPF32[tPtr >> 2] = hit.get_t();
    setF3(normalPtr, [hit.get_hitNormal(0), hit.get_hitNormal(1), hit.get_hitNormal(2)]);
    var n = Math.min(hit.get_pathCount(), maxPath);
    for (var i = 0; i < n; ++i) HEAPU32[(pathPtr >> 2) + i] = hit.get_path(i);
    HEAP32[countPtr >> 2] = n;
    R.destroy(hit);
    return ok(status) ? 1 : 0;
  }

  function getPolyHeight(h, ref, pPtr, outPtr) {
    var m = table[h];
    var height = new R.FloatRef();
    var good = ok(m.query.getPolyHeight(ref >>> 0, f3(pPtr), height));
    if (good) HEAPF32[outPtr >> 2] = height.get_value();
    R.destroy(height);
    return good ? 1 : 0;
  }

  // Crowds.
  var kPending = [3, 4, 5];  // requesting, waiting for the queue, waiting for a path
  function createCrowd(meshHandle, maxAgents, maxRadius) {
    var m = table[meshHandle];
    var crowd = detour.allocCrowd();
    if (!crowd.init(maxAgents, maxRadius, m.navMesh.getNavMesh())) {
      detour.freeCrowd(crowd);
      return 0;
    }
    return put({ crowd: crowd, mesh: m, params: new R.dtCrowdAgentParams(), partial: {}, lastState: {} });
  }
  function destroyCrowd(h) {
    var c = take(h);
    if (!c) return;
    detour.freeCrowd(c.crowd);
    R.destroy(c.params);
  }
  function setAvoidance(h, index, velBias, divs, rings, depth) {
    var crowd = table[h].crowd;
    var p = crowd.getObstacleAvoidanceParams(index);
    var q = new R.dtObstacleAvoidanceParams();
    ['velBias', 'weightDesVel', 'weightCurVel', 'weightSide', 'weightToi', 'horizTime', 'gridSize',
     'adaptiveDivs', 'adaptiveRings', 'adaptiveDepth'].forEach(function (k) { q['set_' + k](p['get_' + k]()); });
    q.set_velBias(velBias);
    q.set_adaptiveDivs(divs);
    q.set_adaptiveRings(rings);
    q.set_adaptiveDepth(depth);
    crowd.setObstacleAvoidanceParams(index, q);
    R.destroy(q);
  }
  // NavAgentParams: seven floats, then update flags and avoidance type as bytes.
  function params(c, ptr) {
    var i = ptr >> 2, p = c.params;
    p.set_radius(HEAPF32[i]);
    p.set_height(HEAPF32[i + 1]);
    p.set_maxAcceleration(HEAPF32[i + 2]);
    p.set_maxSpeed(HEAPF32[i + 3]);
    p.set_collisionQueryRange(HEAPF32[i + 4]);
    p.set_pathOptimizationRange(HEAPF32[i + 5]);
    p.set_separationWeight(HEAPF32[i + 6]);
    p.set_updateFlags(HEAPU8[ptr + 28]);
    p.set_obstacleAvoidanceType(HEAPU8[ptr + 29]);
    p.set_queryFilterType(0);
    return p;
  }
  function addAgent(h, posPtr, paramsPtr) {
    var c = table[h];
    var idx = c.crowd.addAgent(f3(posPtr), params(c, paramsPtr));
    if (idx >= 0) {
      c.partial[idx] = false;
      c.lastState[idx] = 0;
    }
    return idx;
  }
  function removeAgent(h, idx) { table[h].crowd.removeAgent(idx); }
  function updateParams(h, idx, paramsPtr) {
    var c = table[h];
    c.crowd.updateAgentParameters(idx, params(c, paramsPtr));
  }
  function requestMoveTarget(h, idx, ref, posPtr) {
    var c = table[h];
    c.crowd.requestMoveTarget(idx, ref >>> 0, f3(posPtr));
    c.partial[idx] = false;
    c.lastState[idx] = 3;
  }
  function requestMoveVelocity(h, idx, velPtr) { table[h].crowd.requestMoveVelocity(idx, f3(velPtr)); }
  function resetMoveTarget(h, idx) { table[h].crowd.resetMoveTarget(idx); }

  // The bindings do not show the crowd's own "partial" mark: a path that has just been planned is
  // partial when the corridor from the agent's polygon does not reach the target's polygon.
  function plannedPartial(c, ag) {
    var m = c.mesh;
    var target = ag.get_targetRef();
    var ext = [0.5, 1, 0.5];
    var pos = [ag.get_npos(0), ag.get_npos(1), ag.get_npos(2)];
    var ref = new R.UnsignedIntRef(), pt = new R.Vec3(), over = new R.BoolRef();
    var start = ok(m.query.findNearestPoly(pos, ext, m.filter, ref, pt, over)) ? ref.get_value() : 0;
    var partial = false;
    if (start && target) {
      var path = new R.UnsignedIntArray();
      var tpos = [ag.get_targetPos(0), ag.get_targetPos(1), ag.get_targetPos(2)];
      m.query.findPath(start, target, pos, tpos, m.filter, path, 256);
      partial = path.get_size() === 0 || path.get(path.get_size() - 1) !== target;
      R.destroy(path);
    }
    R.destroy(ref);
    R.destroy(pt);
    R.destroy(over);
    return partial;
  }

  // One update, then every listed agent's state into `outPtr` (32 floats each, as Read expects):
  // npos 0-2, vel 3-5, targetPos 6-8, corners 9-20, corner flags 21-24, ncorners 25, targetState 26,
  // partial 27, maxAcceleration 28. `avoidPtr` holds one byte per listed agent: avoidance on or off.
  function update(h, dt, slotsPtr, count, avoidPtr, outPtr) {
    var c = table[h], crowd = c.crowd;
    for (var i = 0; i < count; ++i) {
      var idx = HEAP32[(slotsPtr >> 2) + i];
      var p = crowd.getEditableAgent(idx).get_params();
      var flags = p.get_updateFlags();
      p.set_updateFlags(HEAPU8[avoidPtr + i] ? flags | 2 : flags & ~2);
    }
    crowd.update(dt, null);
    for (var j = 0; j < count; ++j) {
      var slot = HEAP32[(slotsPtr >> 2) + j];
      var ag = crowd.getAgent(slot);
      var o = (outPtr >> 2) + j * 32;
      for (var k = 0; k < 3; ++k) {
        HEAPF32[o + k] = ag.get_npos(k);
        HEAPF32[o + 3 + k] = ag.get_vel(k);
        HEAPF32[o + 6 + k] = ag.get_targetPos(k);
      }
      var n = ag.get_ncorners();
      for (var q = 0; q < n * 3; ++q) HEAPF32[o + 9 + q] = ag.get_cornerVerts(q);
      for (var f = 0; f < n; ++f) HEAPF32[o + 21 + f] = ag.get_cornerFlags(f);
      var state = ag.get_targetState();
      if (state === 2 && kPending.indexOf(c.lastState[slot]) >= 0) c.partial[slot] = plannedPartial(c, ag);
      c.lastState[slot] = state;
      HEAPF32[o + 25] = n;
      HEAPF32[o + 26] = state;
      HEAPF32[o + 27] = c.partial[slot] ? 1 : 0;
      HEAPF32[o + 28] = ag.get_params().get_maxAcceleration();
    }
  }

  function ready(module) {
    R = module;
    rc = new R.Recast();
    builder = new R.DetourNavMeshBuilder();
    detour = new R.Detour();
  }

  return {
    ready: ready,
    loaded: function () { return R !== null; },
    bake: bake,
    destroyMesh: destroyMesh,
    findNearestPoly: findNearestPoly,
    findPath: findPath,
    closestPointOnPoly: closestPointOnPoly,
    findStraightPath: findStraightPath,
    raycast: raycast,
    getPolyHeight: getPolyHeight,
    createCrowd: createCrowd,
    destroyCrowd: destroyCrowd,
    setAvoidance: setAvoidance,
    addAgent: addAgent,
    removeAgent: removeAgent,
    updateParams: updateParams,
    requestMoveTarget: requestMoveTarget,
    requestMoveVelocity: requestMoveVelocity,
    resetMoveTarget: resetMoveTarget,
    update: update,
  };
})();

// Load the Recast module before main: from the folder of the game's .js in a page, from the
// program's folder in node.
// The download starts at once, beside the game's own; main waits for it.
Module['zenRecastLoading'] = Module['zenRecast'] ? Promise.resolve(Module['zenRecast']) : (function () {
  var isNode = typeof process === 'object' && process.versions && process.versions.node;
  var options = {};
  var url = 'recast-navigation.wasm.js';
  if (isNode) {
    var path = require('path');
    var dir = typeof __dirname === 'string' ? __dirname : process.cwd();
    options.wasmBinary = require('fs').readFileSync(path.join(dir, 'recast-navigation.wasm.wasm'));
    url = require('url').pathToFileURL(path.join(dir, url)).href;
  } else if (typeof document !== 'undefined' && document.currentScript && document.currentScript.src) {
    url = new URL(url, document.currentScript.src).href;
  }
  // (Through Function so that the toolchain's JavaScript passes need not parse import().)
  return new Function('u', 'return import(u)')(url).then(function (m) { return m.default(options); });
})();
Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
  addRunDependency('zen-recast');
  Module['zenRecastLoading'].then(function (instance) {
    Module['zenRecast'] = instance;
    Module['zenNav'].ready(instance);
    removeRunDependency('zen-recast');
  }, function (e) {
    err('navigation: the Recast/Detour module did not load: ' + e);
    abort('the Recast/Detour module did not load');
  });
}]);
