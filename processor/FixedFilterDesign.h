#pragma once

#include <array>

//==============================================================================
/** The fixed second-order filters after the network: Butterworth (Q 1/sqrt 2) high- and low-pass
    sections as the framework designs them in single precision, kept wherever that design is
    stable. Where single precision puts a pole on or outside the unit circle (the 10 Hz high-pass
    at some rates above 176.4 kHz), the same design is made in double precision and rounded.
*/
namespace FixedFilterDesign
{
/** b0, b1, b2, a0, a1, a2 with a0 = 1, as the framework's coefficient arrays hold them. */
using Biquad = std::array<float, 6>;

Biquad highPass (double sampleRate, float frequency);
Biquad lowPass (double sampleRate, float frequency);

/** Both poles strictly inside the unit circle, decided exactly for the single-precision values. */
bool isStable (const Biquad& coefficients) noexcept;
} // namespace FixedFilterDesign
