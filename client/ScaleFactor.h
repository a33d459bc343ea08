#pragma once
// The display scale factor: above 1920 x 1080 in both directions, the smaller of the two
// ratios to it; 1.0 otherwise (also for a missing monitor).
inline double scaleFactorFor(int width, int height) {
  if (width > 1920 && height > 1080) {
    const double horizontal = width / 1920.0;
    const double vertical = height / 1080.0;
    return horizontal < vertical ? horizontal : vertical;
  }
  return 1.0;
}
