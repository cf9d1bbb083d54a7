#pragma once

/** The soft clipper's curve: x / sqrt (1 + x^2), odd, slope 1 at 0, bounded by +-1. */
float softClip (float x) noexcept;
