/*
 * Spawns, moves and retires the particles of one effect. Each update advances the emission clock,
 * spawns due bursts and the steady rate, then ages and moves all live particles in one array.
 * Stopping ends emission only; particles already alive run out their lifetimes unless they are
 * cleared. While enabled, the system is listed with the world's Renderer.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace zen {

// Copies settings only: particles, clock and generator state start afresh. A new setting must be
// added to this list or copies will lose it.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      startLifetime(o.startLifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startColor(o.startColor),
      startColor2(o.startColor2),
      startColorRandom(o.startColorRandom),
      gravityModifier(o.gravityModifier),
      drag(o.drag),
      maxParticles(o.maxParticles),
      worldSpace(o.worldSpace),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shape(o.shape),
      shapeAngle(o.shapeAngle),
      shapeRadius(o.shapeRadius),
      colorOverLifetimeEnabled(o.colorOverLifetimeEnabled),
      colorOverLifetime(o.colorOverLifetime),
      sizeOverLifetimeEnd(o.sizeOverLifetimeEnd),
      material(o.material),
      additive(o.additive) {}

ParticleSystem::~ParticleSystem() = default;

// Effects keep their own generator so that a puff of dust never shifts the game's random sequence.
float ParticleSystem::Rand01() {
  // Zero means unseeded, and a xorshift generator could not leave zero by itself.
  if (rng_ == 0) rng_ = 0x9e3779b97f4a7c15ull ^ (instanceId() * 0xbf58476d1ce4e5b9ull);
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return float(rng_ >> 40) / float(1 << 24);
}

void ParticleSystem::Play() {
  if (!playing_) {
    // After Stop or a finished one-shot, emission starts again from the beginning.
    if (!emitting_ || time_ >= duration) {
      time_ = 0;
      nextBurst_ = 0;
      emitAccumulator_ = 0;
    }
  }
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  time_ = 0;
  nextBurst_ = 0;
  emitAccumulator_ = 0;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Spawn(int count) {
  // Reserving the full limit once keeps later spawns from reallocating. Spawns beyond the limit
  // are dropped, not postponed.
  if (particles_.capacity() < size_t(maxParticles)) particles_.reserve(size_t(std::max(0, maxParticles)));
  const Transform& t = transform();
  const Quat rot = t.rotation();
  const Vec3 origin = t.position();
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    Vec3 localPos, dir;
    switch (shape) {
      case ParticleShape::Point:
        dir = {0, 0, 1};
        break;
      case ParticleShape::Cone: {
        // The square root spreads points evenly over the disc: a draw of 0.25 gives r = 0.5, and
        // half the radius holds a quarter of the area.
        float a = Rand01() * 2 * kPi, r = std::sqrt(Rand01());
        localPos = {std::cos(a) * r * shapeRadius, std::sin(a) * r * shapeRadius, 0};
        // Tilt grows with r, from straight ahead at the centre to shapeAngle at the rim. The 89
        // degree limit keeps the tangent finite.
        float spread = std::tan(std::clamp(shapeAngle, 0.f, 89.f) * kDeg2Rad) * r;
        dir = Vec3(std::cos(a) * spread, std::sin(a) * spread, 1).Normalized();
        break;
      }
      case ParticleShape::Sphere: {
        float z = Rand01() * 2 - 1, a = Rand01() * 2 * kPi, s = std::sqrt(std::max(0.f, 1 - z * z));
        dir = {s * std::cos(a), s * std::sin(a), z};
        // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius.
        localPos = dir * (shapeRadius * std::cbrt(Rand01()));
        break;
      }
    }
    Particle p;
    // World-space particles take the object's position and rotation once, at birth; local ones
    // store offsets from it.
    p.position = worldSpace ? origin + rot * localPos : localPos;
    p.velocity = (worldSpace ? rot * dir : dir) * Pick(startSpeed);
    p.color = startColorRandom ? Lerp(startColor, startColor2, Rand01()) : startColor;
    p.size = Pick(startSize);
    p.lifetime = std::max(1e-3f, Pick(startLifetime));
    p.age = 0;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  if (playing_ && emitting_) {
    const float before = time_;
    time_ += dt;
    const float cycleEnd = std::min(time_, duration);
    // Stops at the first burst not yet due, so bursts must be sorted by time.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleEnd)
      Spawn(bursts[nextBurst_++].count);
    // Carries fractions between steps: rate 10 with dt 0.016 adds 0.16, so the seventh step
    // reaches 1.12, spawns one and keeps 0.12. Time past the duration is not counted.
    emitAccumulator_ += rateOverTime * std::max(0.f, cycleEnd - std::min(before, duration));
    const int n = int(emitAccumulator_);
    if (n > 0) {
      Spawn(n);
      emitAccumulator_ -= float(n);
    }
    if (time_ >= duration) {
      if (looping) {
        time_ = std::fmod(time_, std::max(duration, 1e-3f));
        nextBurst_ = 0;
        // Bursts between the cycle's start and the wrapped time are already due, including those
        // at time 0.
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_)
          Spawn(bursts[nextBurst_++].count);
      } else {
        emitting_ = false;
      }
    }
  }
  // Integrate and retire, compacting in place (no allocation).
  const Vec3 g = Vec3(0, -9.81f, 0) * gravityModifier;
  // drag is the share of velocity kept per second: 0.25 over half a second keeps 0.5. From 1 up
  // nothing is lost.
  const float keep = drag >= 1.f ? 1.f : std::pow(std::max(drag, 0.f), dt);
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    // w never passes i, so no unread particle is overwritten and the order is kept.
    particles_[w++] = p;
  }
  particles_.resize(w);
  // A one-shot system that emitted everything and has no particle left is done.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::OnEnable() {
  gameObject().world().GetOrAddSubsystem<Renderer>().particleSystems.Add(this);
  if (playOnAwake) {
    // Clears leftovers first, so each enable restarts the effect from time 0.
    Stop(true);
    Play();
  }
}

void ParticleSystem::OnDisable() {
  if (auto* r = gameObject().world().GetSubsystem<Renderer>()) r->particleSystems.Remove(this);
}

}  // namespace zen
