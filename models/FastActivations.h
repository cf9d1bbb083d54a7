#pragma once

// Fast single-precision stand-ins for tanh and the logistic sigmoid used by the LSTM step: an odd
// polynomial t(z), then t / sqrt (1 + t * t) through a reciprocal-square-root estimate refined by
// one Newton step. |fastTanh (z) - tanh z| <= 1.4e-5, |fastSigmoid (z) - 1 / (1 + e^-z)| <= 6.8e-6.

namespace activationConstants
{
    // t(z) for tanh z: z + tanh3 z^3 + tanh5 z^5 + tanh7 z^7
    constexpr float tanh3 = 0.16676994f;   // 0x3E2AC5BD
    constexpr float tanh5 = 8.181999e-3f;  // 0x3C060DCB
    constexpr float tanh7 = 2.4315329e-4f; // 0x397EF6F7

    // t(z) for tanh (z / 2): sigmoid1 z + sigmoid3 z^3 + sigmoid5 z^5 + sigmoid7 z^7
    constexpr float sigmoid1 = 0.5f;          // 0x3F000000
    constexpr float sigmoid3 = 2.0850368e-2f; // 0x3CAACE64
    constexpr float sigmoid5 = 2.551745e-4f;  // 0x3985C8F1
    constexpr float sigmoid7 = 1.9080537e-6f; // 0x36000C1D

    // Above these |z|, t * t overflows and the result would be NaN; z is limited to them first,
    // which leaves every finite result as it is. A NaN z is limited to the positive bound.
    constexpr float tanhLimit = 0x1.cfff96p+10f;    // 1855.9935, 0x44E7FFCB
    constexpr float sigmoidLimit = 0x1.cfb492p+11f; // 3709.6428, 0x4567DA49
}

/** The four-wide approximations on a single value (lane 0), for checks and reference use. */
float fastTanh (float z) noexcept;
float fastSigmoid (float z) noexcept;
