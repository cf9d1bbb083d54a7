"""Plain-DSP references that the networks are trained to imitate.

Each reference maps a batch of clips (clips, samples) at sample rate fs to the
sound of one network. All have unit gain for small signals in the midrange, so
that a type changes the colour and the way the signal saturates, not the
volume; their memory (filters around the curve, envelopes that move a bias or
a ceiling, lagging magnetisation) is what the recurrent network has to learn.
README.md beside this file gives each one's equations and intended sound.
"""

import numpy as np

from dsp import biquad, envelope, one_pole_highpass, one_pole_lowpass, soft_knee, unit_tanh


def type_a(u, fs):
    """Warm triode: asymmetric tanh whose bias rises with the envelope."""
    e = envelope(np.abs(u), 1.0, 20.0, fs)
    bias = 0.3 + 0.3 * e / (1.0 + e)
    return one_pole_lowpass(unit_tanh(u, 1.5, bias), 14000.0, fs)


def type_b(u, fs):
    """Tape: pre-emphasis, lagging magnetisation with feedback, de-emphasis, head bump."""
    gain, feedback, rate = 0.8, 0.5, 0.8
    p = biquad(u, "highshelf", 4000.0, fs, gain_db=4.0)
    m = np.zeros(u.shape[0])
    out = np.empty_like(u)

    for n in range(u.shape[1]):
        m += rate * (np.tanh(gain * p[:, n] + feedback * m) - m)
        out[:, n] = m

    out *= (1.0 - feedback) / gain
    out = biquad(out, "highshelf", 4000.0, fs, gain_db=-4.0)
    return biquad(out, "peak", 90.0, fs, q=1.0, gain_db=2.0)


def type_c(u, fs):
    """Iron: the bass is lifted into a soft knee and lowered again after it, so lows saturate first."""
    p = biquad(u, "lowshelf", 300.0, fs, gain_db=6.0)
    return biquad(soft_knee(p, 1.5, 2.0), "lowshelf", 300.0, fs, gain_db=-6.0)


def type_d(u, fs):
    """Console: treble-emphasised soft knee, so high notes bend before low ones."""
    p = biquad(u, "highshelf", 6000.0, fs, gain_db=6.0)
    return biquad(soft_knee(p, 1.2, 2.5), "highshelf", 6000.0, fs, gain_db=-6.0)


def type_e(u, fs):
    """Fuzz: a hot, strongly biased stage whose bias falls back as the envelope grows, darkly filtered."""
    e = envelope(np.abs(u), 2.0, 30.0, fs)
    bias = 0.5 - 0.3 * e / (1.0 + e)
    return one_pole_lowpass(unit_tanh(u, 2.5, bias), 8000.0, fs)


def type_x(u, fs):
    """Exciter: harmonics made from the band above 2.5 kHz only, low-passed, then a soft ceiling."""
    high = biquad(u, "highpass", 2500.0, fs)
    harmonics = unit_tanh(high, 3.0, 0.3) - high
    y = u + 0.8 * biquad(harmonics, "lowpass", 12000.0, fs)
    return soft_knee(y, 2.5, 2.0)


def type_y(u, fs):
    """Push-pull with sag: odd harmonics and a ceiling that drops as the supply sags."""
    p = biquad(u, "peak", 800.0, fs, q=0.7, gain_db=1.5)
    e = envelope(np.abs(p), 0.5, 15.0, fs)
    return np.tanh(1.2 * p) / (1.2 * (1.0 + 0.25 * e / (1.0 + e)))


def type_z(u, fs):
    """Diode, dark: an even-harmonic curve on the band below 5 kHz, its products low-passed."""
    low = biquad(u, "lowpass", 5000.0, fs)
    t = np.tanh(low)
    return (u - low) + one_pole_lowpass(t + 0.3 * t * t, 9000.0, fs)


TYPES = {
    "A": type_a,
    "B": type_b,
    "C": type_c,
    "D": type_d,
    "E": type_e,
    "X": type_x,
    "Y": type_y,
    "Z": type_z,
}

SET_DRIVES = (1.0, 1.3, 1.7, 2.2, 3.0)
SET_TONES = (12000.0, 10000.0, 8000.0, 6500.0, 5000.0, 4000.0)


def drive_character(u, fs, r, a):
    """The R/A family: drive r = 1..5 into a tanh stage; character a = 1..6 adds asymmetry and darkens its output."""
    p = biquad(one_pole_highpass(u, 20.0, fs), "highshelf", 2000.0, fs, gain_db=-3.0)
    e = envelope(np.abs(u), 2.0, 40.0, fs)
    bias = 0.05 * (a - 1) + 0.1 * e / (1.0 + e)
    return one_pole_lowpass(unit_tanh(p, SET_DRIVES[r - 1], bias), SET_TONES[a - 1], fs)
