/*
 * Keeps one lazily made ObjectPool behind static functions and hands projectiles out of it and
 * back. Returned instances are switched off and parented under the pool, and PoolReturn triggers
 * that by time or by position.
 */
#include "battle/projectile_pool.h"

#include <cmath>

#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "util/object_pool.h"

namespace {
// Instances made up front per template on first use: a battle rarely has more of one in flight.
constexpr int kPreload = 0;
zen::Ref<ObjectPool> gPool;
}  // namespace

ObjectPool* ProjectilePool::Get() {
  if (ObjectPool* p = gPool.get()) return p;
  zen::GameObject* go = zen::GameObject::Create("ProjectilePool");
  // Inactive until its settings are in place, then switched on.
  go->SetActive(false);
  auto* pool = go->AddComponent<ObjectPool>();
  pool->autoPreload = false;
  pool->noOfPreloadObjects = kPreload;
  pool->PreloadObjects();
  go->SetActive(true);
  gPool = pool;
  return pool;
}

zen::GameObject* ProjectilePool::Take(const zen::GameObject& prefab) { return Get()->Pool(&prefab); }

void ProjectilePool::Return(zen::GameObject& instance) {
  ObjectPool* pool = Get();
  instance.SetActive(false);
  instance.transform().SetParent(&pool->transform(), false);
}

void ProjectilePool::Reserve(const zen::GameObject& prefab, int count) {
  ObjectPool* pool = Get();
  for (int i = 0; i < count; ++i) pool->CreateInstance(prefab);
}

void PoolReturn::Update() {
  const zen::Vec3 p = transform().position();
  // Leaving the field wins over the countdown, so even an unarmed projectile (remaining -1) goes
  // back. Inside the field, Arm(2) returns it in the first frame where the summed frame times
  // reach 2 seconds.
  const bool away = p.y < ProjectilePool::FLOOR_Y || std::fabs(p.x) > ProjectilePool::FIELD_HALF_SIZE ||
                    std::fabs(p.z) > ProjectilePool::FIELD_HALF_SIZE;
  if (!away && remaining < 0) return;
  if (!away) {
    remaining -= zen::Time::deltaTime();
    if (remaining > 0) return;
  }
  remaining = -1;
  ProjectilePool::Return(gameObject());
}
