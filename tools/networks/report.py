"""Everything made from the committed texts: the ESR table, the type plots and the agreement data."""

import math

import numpy as np

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import modeltext  # noqa: E402
import training  # noqa: E402

ESR_LIMIT_TYPE = 0.01
ESR_LIMIT_SET = 0.03
AGREEMENT_SAMPLES = 4096
PLOT_LEVELS = (0.1, 1.0, 4.0)


def agreement_input():
    """A few thousand samples at 96 kHz that reach every part of a type's curve.

    A 1 kHz tone swelling from 0.01 to 6, a 120 Hz tone at 3 with a 7 kHz
    tone on top, and a decaying noise burst: quiet and loud, low and high.
    """
    rng = np.random.default_rng(4096)
    fs = 96000
    third = AGREEMENT_SAMPLES // 3
    t = np.arange(third) / fs
    swell = 0.01 * 600.0 ** (np.arange(third) / third) * np.sin(2 * math.pi * 1000.0 * t)
    chord = 3.0 * np.sin(2 * math.pi * 120.0 * t) + 0.5 * np.sin(2 * math.pi * 7000.0 * t)
    rest = AGREEMENT_SAMPLES - 2 * third
    burst = 2.0 * rng.standard_normal(rest) * np.exp(-np.arange(rest) / (0.004 * fs))
    return np.concatenate([swell, chord, burst]).astype(np.float32)


def write_agreement(network, name, data_dir):
    x = agreement_input()
    data_dir.mkdir(parents=True, exist_ok=True)
    x.astype("<f4").tofile(data_dir / "agreement_input.f32")
    modeltext.run(network, x[None])[0].astype("<f4").tofile(data_dir / f"{name}_output.f32")


def plot_type(network, plan, path):
    """Left: spectrum of a 1 kHz sine at three levels. Right: input/output curves of a 100 Hz sine."""
    fs = plan.fs
    n = 16384
    t = np.arange(2 * n) / fs
    figure, (spectrum_axes, curve_axes) = plt.subplots(1, 2, figsize=(9.0, 3.4), dpi=72)
    window = np.hanning(n)

    for level in sorted(PLOT_LEVELS, reverse=True):  # loudest first, so the quieter lines stay visible
        tone = level * np.sin(2 * math.pi * 1000.0 * t)
        y = modeltext.run(network, tone[None])[0][n:]
        magnitude = np.abs(np.fft.rfft(y * window)) / (np.sum(window) / 2.0)
        frequencies = np.fft.rfftfreq(n, 1.0 / fs)
        spectrum_axes.semilogx(frequencies[1:], 20.0 * np.log10(magnitude[1:] / level + 1e-12),
                               linewidth=0.8, label=f"peak {level:g}")

    spectrum_axes.set_xlim(200.0, 40000.0)
    spectrum_axes.set_ylim(-120.0, 10.0)
    spectrum_axes.set_xlabel("Hz")
    spectrum_axes.set_ylabel("dB re input level")
    spectrum_axes.set_title(f"{plan.name}: 1 kHz sine")
    spectrum_axes.legend(fontsize=7)
    spectrum_axes.grid(alpha=0.3)

    period = fs // 100
    for level in (0.5, 2.0, 6.0):
        tone = level * np.sin(2 * math.pi * 100.0 * np.arange(6 * period) / fs)
        y = modeltext.run(network, tone[None])[0]
        reference = plan.reference(tone[None], fs)[0]
        line, = curve_axes.plot(tone[-period:], y[-period:], linewidth=0.9, label=f"peak {level:g}")
        curve_axes.plot(tone[-period:], reference[-period:], linewidth=0.7, linestyle=":", color=line.get_color())

    curve_axes.set_xlabel("input")
    curve_axes.set_ylabel("output")
    curve_axes.set_title("100 Hz sine: network (dotted: reference)")
    curve_axes.legend(fontsize=7)
    curve_axes.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(path)
    plt.close(figure)


def markdown(results, plans):
    """docs/networks.md from the evaluation results, one row per network in catalogue order."""
    lines = [
        "# Compiled-in networks",
        "",
        "Each network is one LSTM layer of 40 units and a dense layer to one output, with the input",
        "added back; `tools/networks` trains it against a plain-DSP reference (equations and intended",
        "sound in `tools/networks/README.md`). The ESR is the error-to-signal ratio with the",
        "1 - 0.85 z^-1 pre-emphasis on held-out material the training never saw (24 clips of 0.5 s",
        f"at peak levels of {training.material.LOWEST_PEAK:.4f} to {training.material.HIGHEST_PEAK:.2f}),"
        " pooled over all clips,",
        f"after the first {training.EVALUATION_WARM_UP} samples of each clip (the plug-in warms its networks"
        " up when it prepares, so",
        "their start-up transient from zero state is never heard).",
        f"Targets: type networks at most {ESR_LIMIT_TYPE}, set networks at most {ESR_LIMIT_SET}.",
        "The last columns give the worst single held-out clip and its peak level.",
        "",
        "| network | rate (Hz) | reference | ESR | target met | worst clip ESR | its peak |",
        "|---|---|---|---|---|---|---|",
    ]

    for name, plan in plans.items():
        r = results[name]
        limit = ESR_LIMIT_TYPE if plan.is_type else ESR_LIMIT_SET
        reference = f"type {name[0]}" if plan.is_type else name.split("_")[0]
        lines.append(f"| {plan.file_name} | {plan.fs} | {reference} | {r['esr']:.4f} | "
                     f"{'yes' if r['esr'] <= limit else 'NO'} | {r['worst_clip_esr']:.4f} | "
                     f"{r['worst_clip_peak']:.3f} |")

    lines += ["", "## The eight types", "",
              "Type buttons F, G and H play X_96, Y_96 and Z_96. Each plot shows, on the left, the",
              "spectrum of a 1 kHz sine at peaks 0.1, 1 and 4 relative to the input level, and on the",
              "right the input against the output over one period of a 100 Hz sine at three levels",
              "(loops show the network's memory), dotted the reference it was trained against.", ""]

    for name, plan in plans.items():
        if plan.is_type:
            lines += [f"### {name}", "", f"![{name}](networks/{name}.png)", ""]

    return "\n".join(lines)
