"""Training of one network and the error measure.

Clips start from zero state in both the reference and the network. Each batch
of clips is walked through in windows (truncated back-propagation through
time): the LSTM state carries from window to window, gradients do not, and
the weights are updated after every window.
"""

import functools
import math

import numpy as np
import torch

import material
import modeltext

PRE_EMPHASIS = 0.85
CLIP_SECONDS = 0.5
TRAIN_CLIPS = 128
TEST_CLIPS = 24
TRAIN_SEED = 1101
TEST_SEED = 2202
BATCH = 32
WINDOW = 512
# Samples left out at the start of each held-out clip: the network's start-up transient from zero
# state is never heard in the plug-in, which warms its networks up when it prepares.
EVALUATION_WARM_UP = 1024


@functools.lru_cache(maxsize=None)
def clips(fs, held_out):
    """The training or the held-out clips for a sample rate (inputs only) and their levels."""
    if held_out:
        return material.make_clips(fs, TEST_CLIPS, CLIP_SECONDS, TEST_SEED)
    return material.make_clips(fs, TRAIN_CLIPS, CLIP_SECONDS, TRAIN_SEED)


def pre_emphasis(x):
    """1 - 0.85 z^-1 along the last axis, from zero history."""
    y = np.array(x, dtype=np.float64)
    y[..., 1:] -= PRE_EMPHASIS * np.asarray(x, dtype=np.float64)[..., :-1]
    return y


def esr(output, target):
    """Error-to-signal ratio with pre-emphasis, pooled over all clips."""
    e = pre_emphasis(np.asarray(output, dtype=np.float64) - target)
    t = pre_emphasis(target)
    return float(np.sum(e * e) / np.sum(t * t))


def clip_esrs(output, target):
    e = pre_emphasis(np.asarray(output, dtype=np.float64) - target)
    t = pre_emphasis(target)
    return np.sum(e * e, axis=-1) / np.sum(t * t, axis=-1)


def _window_loss(prediction, target, scale):
    """Pre-emphasised squared error of one window, each clip divided by its scale (see train)."""
    e = prediction - target
    e = e[:, 1:] - PRE_EMPHASIS * e[:, :-1]
    return torch.mean(torch.mean(e * e, dim=1) / scale)


def train(plan, start=None, updates=None, log=None):
    """Train a network for plan; start: a network to continue from, else a fresh one."""
    torch.manual_seed(plan.seed)
    rng = np.random.default_rng(plan.seed)
    network = start if start is not None else modeltext.Network()
    updates = plan.updates if updates is None else updates

    inputs, _ = clips(plan.fs, False)
    targets = plan.reference(inputs, plan.fs)
    # Each clip's error counts relative to its own energy plus a third of the mean clip energy: a
    # loud clip by its own ESR, a quiet one by its error against the material's typical level.
    energy = np.mean(pre_emphasis(targets) ** 2, axis=1)
    energy += 0.3 * np.mean(energy)
    x_all = torch.as_tensor(inputs, dtype=torch.float32)
    y_all = torch.as_tensor(targets, dtype=torch.float32)
    scale_all = torch.as_tensor(energy, dtype=torch.float32)

    warm = start is not None
    peak_rate = 1.5e-3 if warm else 5e-3
    optimiser = torch.optim.Adam(network.parameters(), lr=peak_rate)
    warm_up = 0 if warm else 50

    def rate(step):
        if step < warm_up:
            return (step + 1) / warm_up
        progress = (step - warm_up) / max(1, updates - warm_up)
        return 0.02 + 0.98 * 0.5 * (1.0 + math.cos(math.pi * progress))

    scheduler = torch.optim.lr_scheduler.LambdaLR(optimiser, rate)
    step = 0
    samples = inputs.shape[1]
    running = None

    while step < updates:
        order = rng.permutation(inputs.shape[0])
        for first in range(0, len(order) - BATCH + 1, BATCH):
            rows = torch.as_tensor(order[first: first + BATCH])
            x, y, scale = x_all[rows], y_all[rows], scale_all[rows]
            state = None

            for begin in range(0, samples - WINDOW + 1, WINDOW):
                prediction, state = network(x[:, begin: begin + WINDOW, None], state)
                loss = _window_loss(prediction[:, :, 0], y[:, begin: begin + WINDOW], scale)
                optimiser.zero_grad()
                loss.backward()
                torch.nn.utils.clip_grad_norm_(network.parameters(), 1.0)
                optimiser.step()
                scheduler.step()
                state = tuple(s.detach() for s in state)
                running = loss.item() if running is None else 0.98 * running + 0.02 * loss.item()
                step += 1

                if log is not None and step % 100 == 0:
                    log(f"{plan.name}: update {step}/{updates}, loss {running:.5f}")
                if step >= updates:
                    return network

    return network


def evaluate(plan, network):
    """Held-out ESR after the warm-up: pooled, and the worst single clip with its peak level."""
    inputs, levels = clips(plan.fs, True)
    targets = plan.reference(inputs, plan.fs)[:, EVALUATION_WARM_UP:]
    outputs = modeltext.run(network, inputs)[:, EVALUATION_WARM_UP:]
    per_clip = clip_esrs(outputs, targets)
    worst = int(np.argmax(per_clip))
    return {"esr": esr(outputs, targets), "worst_clip_esr": float(per_clip[worst]),
            "worst_clip_peak": float(levels[worst])}
