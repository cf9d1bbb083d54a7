"""Small DSP building blocks for the reference models.

Every function works on a batch of clips at once: arrays of shape
(clips, samples), float64. Linear filters run through scipy's lfilter along
the time axis; the few nonlinear recursions loop over time with the clips as a
vector, which keeps a 0.5 s clip at 96 kHz to about a second of Python.
"""

import math

import numpy as np
from scipy.signal import lfilter


def one_pole_lowpass(x, cutoff, fs):
    """First-order low-pass (matched pole), unit gain at DC."""
    p = math.exp(-2.0 * math.pi * cutoff / fs)
    return lfilter([1.0 - p], [1.0, -p], x, axis=-1)


def one_pole_highpass(x, cutoff, fs):
    """First-order high-pass: the input minus its one-pole low-pass."""
    return x - one_pole_lowpass(x, cutoff, fs)


def _biquad_coefficients(kind, cutoff, fs, q=0.7071, gain_db=0.0):
    """Biquad coefficients after the widely used audio-EQ cookbook forms."""
    a = 10.0 ** (gain_db / 40.0)
    w = 2.0 * math.pi * cutoff / fs
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)

    if kind == "lowpass":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        den = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "highpass":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        den = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "peak":
        b = [1 + alpha * a, -2 * cw, 1 - alpha * a]
        den = [1 + alpha / a, -2 * cw, 1 - alpha / a]
    elif kind in ("lowshelf", "highshelf"):
        sa = 2.0 * math.sqrt(a) * alpha
        sign = 1.0 if kind == "lowshelf" else -1.0
        b = [a * ((a + 1) - sign * (a - 1) * cw + sa),
             sign * 2 * a * ((a - 1) - sign * (a + 1) * cw),
             a * ((a + 1) - sign * (a - 1) * cw - sa)]
        den = [(a + 1) + sign * (a - 1) * cw + sa,
               -sign * 2 * ((a - 1) + sign * (a + 1) * cw),
               (a + 1) + sign * (a - 1) * cw - sa]
    else:
        raise ValueError(kind)

    return np.array(b) / den[0], np.array(den) / den[0]


def biquad(x, kind, cutoff, fs, q=0.7071, gain_db=0.0):
    b, a = _biquad_coefficients(kind, cutoff, fs, q, gain_db)
    return lfilter(b, a, x, axis=-1)


def envelope(level, attack_ms, release_ms, fs):
    """Peak follower of a non-negative signal with separate attack and release."""
    ga = 1.0 - math.exp(-1000.0 / (attack_ms * fs))
    gr = 1.0 - math.exp(-1000.0 / (release_ms * fs))
    out = np.empty_like(level)
    e = np.zeros(level.shape[0])

    for n in range(level.shape[1]):
        v = level[:, n]
        e += np.where(v > e, ga, gr) * (v - e)
        out[:, n] = e

    return out


def unit_tanh(x, drive, bias=0.0):
    """tanh stage with a bias, its rest output removed and its small-signal gain 1."""
    t = np.tanh(bias)
    return (np.tanh(drive * x + bias) - t) / (drive * (1.0 - t * t))


def soft_knee(x, ceiling, sharpness):
    """Unit-slope curve that bends into +-ceiling; larger sharpness gives a harder knee."""
    return x / (1.0 + np.abs(x / ceiling) ** sharpness) ** (1.0 / sharpness)
