"""Training and test material, made from fixed seeds.

A clip is one kind of material (sweep, tones, noise bursts, drums, bass,
chords) normalised to a peak of 1, then scaled to a level drawn log-uniformly
from the range that reaches the network in the plug-in: material peaking near
full scale, an input trim of -12..+12 dB and a drive of 0.05..2, so peaks of
about 0.0125 to 8 (every other clip from 0.5 to 8 only). Half the clips also jump in level half-way through, so that
the envelopes of the references are exercised both ways. Content stays below
20 kHz, as it does after the plug-in's 2x up-sampling.
"""

import math

import numpy as np

from dsp import biquad, one_pole_lowpass

LOWEST_PEAK = 0.05 * 10.0 ** (-12.0 / 20.0)
HIGHEST_PEAK = 2.0 * 10.0 ** (12.0 / 20.0)


def _decay(n, fs, seconds):
    return np.exp(-np.arange(n) / (seconds * fs))


def _additive(freq, n, fs, harmonics, rolloff, rng):
    """Band-limited tone: harmonics k with amplitude k^-rolloff, none above 20 kHz."""
    t = np.arange(n) / fs
    out = np.zeros(n)
    limit = min(20000.0, 0.45 * fs)

    for k in range(1, harmonics + 1):
        if k * freq >= limit:
            break
        out += np.sin(2.0 * math.pi * k * freq * t + rng.uniform(0, 2 * math.pi)) / k ** rolloff

    return out


def _sweep(n, fs, rng):
    f0, f1 = 20.0, min(20000.0, 0.45 * fs)
    if rng.random() < 0.5:
        f0, f1 = f1, f0
    t = np.arange(n) / fs
    duration = n / fs
    k = math.log(f1 / f0) / duration
    phase = 2.0 * math.pi * f0 * (np.exp(k * t) - 1.0) / k
    # Flat up to 1 kHz, then falling 6 dB per octave, as the spectrum of music does.
    tilt = 1.0 / np.maximum(1.0, f0 * np.exp(k * t) / 1000.0)
    return np.sin(phase) * tilt * (0.6 + 0.4 * np.sin(2 * math.pi * rng.uniform(0.5, 3.0) * t))


def _tones(n, fs, rng):
    t = np.arange(n) / fs
    out = np.zeros(n)
    for _ in range(rng.integers(1, 4)):
        f = math.exp(rng.uniform(math.log(30.0), math.log(6000.0)))
        lfo = 0.5 + 0.5 * np.sin(2 * math.pi * rng.uniform(0.3, 4.0) * t + rng.uniform(0, 6.3))
        out += rng.uniform(0.3, 1.0) * lfo * np.sin(2 * math.pi * f * t + rng.uniform(0, 6.3))
    return out


def _noise_bursts(n, fs, rng):
    noise = one_pole_lowpass(rng.standard_normal((1, n)), rng.uniform(1000.0, 6000.0), fs)
    top = math.exp(rng.uniform(math.log(500.0), math.log(min(18000.0, 0.4 * fs))))
    noise = biquad(biquad(noise, "lowpass", top, fs), "highpass", rng.uniform(20.0, 400.0), fs)[0]
    env = np.zeros(n)
    start = 0
    while start < n:
        attack = int(rng.uniform(0.001, 0.02) * fs)
        length = n - start
        shape = _decay(length, fs, rng.uniform(0.03, 0.3))
        shape[:attack] *= np.linspace(0.0, 1.0, attack, endpoint=False)[:length]
        env[start:] = np.maximum(env[start:], rng.uniform(0.3, 1.0) * shape)
        start += int(rng.uniform(0.05, 0.25) * fs)
    return noise * env


def _drums(n, fs, rng):
    out = np.zeros(n)
    step = int(fs * 60.0 / rng.uniform(100.0, 160.0) / 4.0)
    t = np.arange(n) / fs
    kick_phase = 2 * math.pi * (50.0 * t + 100.0 * 0.03 * (1.0 - np.exp(-t / 0.03)))
    kick = np.sin(kick_phase) * _decay(n, fs, 0.18)
    hiss = rng.standard_normal((2, n))
    snare = biquad(hiss[:1], "highpass", 1000.0, fs)[0] * _decay(n, fs, 0.08) \
        + 0.5 * np.sin(2 * math.pi * 180.0 * t) * _decay(n, fs, 0.05)
    hat = biquad(hiss[1:], "highpass", min(7000.0, 0.3 * fs), fs)[0] * _decay(n, fs, 0.025)

    for i, pos in enumerate(range(0, n, step)):
        for sound, chance in ((kick, 0.5 if i % 4 == 0 else 0.1), (snare, 0.6 if i % 8 == 4 else 0.08),
                              (hat, 0.7)):
            if rng.random() < chance:
                out[pos:] += rng.uniform(0.4, 1.0) * sound[: n - pos]
    return out


def _bass(n, fs, rng):
    out = np.zeros(n)
    pos = 0
    while pos < n:
        length = min(int(rng.uniform(0.08, 0.3) * fs), n - pos)
        f = 41.2 * 2.0 ** (rng.integers(0, 24) / 12.0)
        note = _additive(f, length, fs, 30, rng.uniform(1.0, 2.0), rng) * _decay(length, fs, rng.uniform(0.1, 0.5))
        note[: int(0.003 * fs)] *= np.linspace(0, 1, int(0.003 * fs))[:length]
        out[pos: pos + length] = note
        pos += length
    return one_pole_lowpass(out[None], rng.uniform(300.0, 3000.0), fs)[0]


def _chords(n, fs, rng):
    root = 110.0 * 2.0 ** (rng.integers(0, 24) / 12.0)
    steps = [(0, 4, 7), (0, 3, 7), (0, 4, 7, 11), (0, 3, 7, 10), (0, 5, 7)][rng.integers(0, 5)]
    attack = rng.uniform(0.002, 0.05)
    env = np.minimum(np.arange(n) / (attack * fs), 1.0) * (0.4 + 0.6 * _decay(n, fs, rng.uniform(0.2, 1.0)))
    out = sum(_additive(root * 2.0 ** (s / 12.0), n, fs, 12, rng.uniform(1.0, 2.5), rng) for s in steps)
    return out * env


KINDS = (_sweep, _tones, _noise_bursts, _drums, _bass, _chords)


def make_clips(fs, count, seconds, seed):
    """count clips of the given length at fs, as (count, samples) float64, and their peak levels."""
    rng = np.random.default_rng(seed)
    n = int(round(seconds * fs))
    clips = np.empty((count, n))
    levels = np.empty(count)

    for i in range(count):
        x = KINDS[i % len(KINDS)](n, fs, rng)
        x /= max(np.max(np.abs(x)), 1e-9)
        # Every other clip from the upper part of the range, where the references bend hardest.
        lowest = LOWEST_PEAK if i % 2 == 0 else 0.5
        level = math.exp(rng.uniform(math.log(lowest), math.log(HIGHEST_PEAK)))

        if rng.random() < 0.5:
            jump = 10.0 ** (rng.uniform(-18.0, 18.0) / 20.0)
            ramp = np.clip((np.arange(n) - n // 2) / (0.005 * fs), 0.0, 1.0)
            x *= 1.0 + (jump - 1.0) * ramp
            x /= max(1.0, jump)

        clips[i] = level * x
        levels[i] = level

    limit = min(20000.0, 0.45 * fs)
    return biquad(biquad(clips, "lowpass", limit, fs), "lowpass", limit, fs), levels
