// Three-dimensional simplex noise in [0, 1], used by the shake routine for smooth random offsets.
#pragma once

namespace Util {

/// Simplex noise after Stefan Gustavson's reference formulation.
class Noise {
 public:
  /// Noise at (pX, pY, pZ), mapped from [-1, 1] to [0, 1]; 0.5 at lattice points.
  static float GetNoise(double pX, double pY, double pZ);
};

}  // namespace Util
