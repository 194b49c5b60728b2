// Particles: bursts and steady emission from a point, cone or sphere, simulated on the frame
// clock (gravity, colour and size over life) and drawn as camera-facing instanced billboards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/gradient.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace zen {

/// A value picked uniformly between min and max for each particle.
struct FloatRange {
  float min = 0, max = 0;
  FloatRange() = default;
  FloatRange(float v) : min(v), max(v) {}
  FloatRange(float a, float b) : min(a), max(b) {}
};

enum class ParticleShape : uint8_t {
  Point,   // all from the centre, along forward
  Cone,    // from a disc of `shapeRadius`, spread up to `shapeAngle` degrees off forward
  Sphere,  // from inside a ball of `shapeRadius`, outwards
};

struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
};

class ParticleSystem : public Component {
 public:
  ParticleSystem() = default;
  /// Copies settings; the copy has no live particles.
  ParticleSystem(const ParticleSystem& o);
  ~ParticleSystem() override;

  // Main settings.
  float duration = 1.f;  // seconds of one emission cycle
  bool looping = false;
  bool playOnAwake = true;
  FloatRange startLifetime{1.f};
  FloatRange startSpeed{3.f};
  FloatRange startSize{0.3f};
  /// Each particle takes startColor, or a random blend towards startColor2 when startColorRandom.
  Color startColor = Color::White();
  Color startColor2 = Color::White();
  bool startColorRandom = false;
  /// Multiplies the world's gravity (9.81 down).
  float gravityModifier = 0.f;
  /// Velocity kept per second (1 = no drag).
  float drag = 1.f;
  int maxParticles = 500;
  /// World: particles stay where they were emitted when the object moves. Local: they follow it.
  bool worldSpace = true;

  // Emission.
  float rateOverTime = 10.f;  // particles per second while the cycle runs
  std::vector<ParticleBurst> bursts;

  // Shape.
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.f;
  float shapeRadius = 0.1f;

  // Over lifetime.
  bool colorOverLifetimeEnabled = false;
  Gradient colorOverLifetime{Color::White(), Color::White().WithAlpha(0)};  // multiplies the start colour
  float sizeOverLifetimeEnd = 1.f;  // size multiplier at the end of life (1 at birth)

  // Look.
  /// Optional texture (and colour multiplier) of the billboards; none: a soft round dot.
  std::shared_ptr<Material> material;
  /// Adds light (sparks, magic) instead of covering (dust, smoke).
  bool additive = false;

  /// Starts (or resumes) emission; a stopped system starts a new cycle.
  void Play();
  /// Stops emitting; live particles finish their lives (or all vanish when `clear`).
  void Stop(bool clear = false);
  /// Removes every live particle.
  void Clear();
  /// Emits `count` particles at once.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  /// Not playing and no particle alive.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return int(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  /// Advances by `dt` seconds (the frame's scaled delta in Update).
  void Simulate(float dt);

  struct Particle {
    Vec3 position, velocity;
    Color color;
    float size, age, lifetime;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  int registrySlot = -1;

 private:
  void Spawn(int count);
  float Rand01();
  float Pick(const FloatRange& r) { return r.min + (r.max - r.min) * Rand01(); }

  std::vector<Particle> particles_;
  float time_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
  uint64_t rng_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
};

}  // namespace zen
