"""The 58 compiled-in networks: names, sample rates, references and training plans.

The eight type networks run at 96 kHz (the plug-in runs them 2x oversampled at
44.1 and 48 kHz) and are trained from scratch. The two R/A sets are one family
of references: R1A1 of the 44.1 kHz set is trained from scratch, every other
member of that set starts from its neighbour one drive step lower, and every
member of the 48 kHz set starts from its 44.1 kHz twin. Starting from a close
neighbour is what keeps a full regeneration within the time budget.
"""

import functools
import zlib
from dataclasses import dataclass
from typing import Callable, Optional

import references

TYPE_RATE = 96000
SET_RATES = {"44N": 44100, "48N": 48000}

# Training length in parameter updates (one update = one window of each clip in a batch).
SCRATCH_TYPE_UPDATES = 3000
SCRATCH_SET_UPDATES = 2000
WARM_SET_UPDATES = 400


@dataclass(frozen=True)
class NetworkPlan:
    name: str
    fs: int
    reference: Callable
    updates: int
    parent: Optional[str]

    @property
    def file_name(self):
        return self.name + ".json"

    @property
    def seed(self):
        return zlib.crc32(self.name.encode("ascii"))

    @property
    def is_type(self):
        return self.name.endswith("_96")


def set_member_names(set_name):
    """Set order: R1A1, then R2A1 .. R2A6, .. R5A1 .. R5A6."""
    return ["R1A1_" + set_name] + [f"R{r}A{a}_{set_name}" for r in range(2, 6) for a in range(1, 7)]


def _set_plan(set_name, r, a):
    name = f"R{r}A{a}_{set_name}"
    fs = SET_RATES[set_name]
    reference = functools.partial(references.drive_character, r=r, a=a)

    if set_name != "44N":
        return NetworkPlan(name, fs, reference, WARM_SET_UPDATES, f"R{r}A{a}_44N")
    if r == 1:
        return NetworkPlan(name, fs, reference, SCRATCH_SET_UPDATES, None)

    parent = "R1A1_44N" if r == 2 else f"R{r - 1}A{a}_44N"
    return NetworkPlan(name, fs, reference, WARM_SET_UPDATES, parent)


def all_plans():
    plans = [NetworkPlan(t + "_96", TYPE_RATE, fn, SCRATCH_TYPE_UPDATES, None)
             for t, fn in references.TYPES.items()]

    for set_name in SET_RATES:
        plans.append(_set_plan(set_name, 1, 1))
        plans += [_set_plan(set_name, r, a) for r in range(2, 6) for a in range(1, 7)]

    return {plan.name: plan for plan in plans}
