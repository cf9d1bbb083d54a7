#!/usr/bin/python3
"""Train the compiled-in networks and write their texts, the docs table, the plots and the agreement data.

    /usr/bin/python3 tools/networks/train_networks.py                 # all 58, 6 processes
    /usr/bin/python3 tools/networks/train_networks.py --only B_96     # one network, then the docs
    /usr/bin/python3 tools/networks/train_networks.py --report-only   # docs and test data from the texts

Each process runs PyTorch on one thread; a network whose plan names a parent
starts from the parent's text, so a parent is always trained before its children.
"""

import argparse
import json
import os
import sys
import time
from concurrent.futures import FIRST_COMPLETED, ProcessPoolExecutor, wait
from multiprocessing import get_context
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
NETWORK_DIR = ROOT / "resources" / "networks"
DOCS_FILE = ROOT / "docs" / "networks.md"
PLOT_DIR = ROOT / "docs" / "networks"
AGREEMENT_DIR = ROOT / "tests" / "networks" / "data"

sys.path.insert(0, str(HERE))


def _single_thread():
    os.environ.setdefault("OMP_NUM_THREADS", "1")
    import torch

    torch.set_num_threads(1)


def _train_job(name, updates):
    _single_thread()
    import catalogue
    import modeltext
    import training

    plan = catalogue.all_plans()[name]
    began = time.time()
    start = modeltext.read(NETWORK_DIR / (plan.parent + ".json")) if plan.parent else None
    network = training.train(plan, start, updates, log=lambda line: print(line, flush=True))
    modeltext.write(network, NETWORK_DIR / plan.file_name)
    return name, time.time() - began


def _report_job(name):
    _single_thread()
    import catalogue
    import modeltext
    import report
    import training

    plan = catalogue.all_plans()[name]
    network = modeltext.read(NETWORK_DIR / plan.file_name)
    result = training.evaluate(plan, network)

    if plan.is_type:
        report.write_agreement(network, name, AGREEMENT_DIR)
        report.plot_type(network, plan, PLOT_DIR / f"{name}.png")

    return name, result


def _run_pool(jobs, tasks, dependencies, describe):
    """Run tasks (name -> (function, args)) on a pool; a task starts once its dependencies are done."""
    results = {}
    waiting = dict(tasks)
    running = {}

    with ProcessPoolExecutor(max_workers=jobs, mp_context=get_context("spawn")) as pool:
        while waiting or running:
            for name in list(waiting):
                if len(running) >= jobs:
                    break
                if all(d in results or d not in tasks for d in dependencies.get(name, ())):
                    function, args = waiting.pop(name)
                    running[pool.submit(function, *args)] = name

            done, _ = wait(running, return_when=FIRST_COMPLETED)
            for future in done:
                del running[future]
                name, value = future.result()
                results[name] = value
                print(describe(name, value), flush=True)

    return results


def train(jobs, names, updates):
    import catalogue

    plans = catalogue.all_plans()
    # Longest chains first: the 44.1 kHz set's root, then the from-scratch types, then the rest.
    order = sorted(names, key=lambda n: (plans[n].parent is not None, not n.startswith("R1A1"), n))
    tasks = {n: (_train_job, (n, updates)) for n in order}
    dependencies = {n: (plans[n].parent,) for n in order if plans[n].parent}
    return _run_pool(jobs, tasks, dependencies, lambda n, s: f"trained {n} in {s:.0f} s")


def write_report(jobs):
    import catalogue
    import report

    plans = catalogue.all_plans()
    PLOT_DIR.mkdir(parents=True, exist_ok=True)
    order = sorted(plans, key=lambda n: not plans[n].is_type)
    results = _run_pool(jobs, {n: (_report_job, (n,)) for n in order}, {},
                        lambda n, r: f"{n}: ESR {r['esr']:.4f} (worst clip {r['worst_clip_esr']:.4f})")
    DOCS_FILE.write_text(report.markdown(results, plans) + "\n", encoding="utf-8")
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--jobs", type=int, default=6, help="training processes (default 6)")
    parser.add_argument("--only", action="append", default=[], metavar="NAME",
                        help="retrain only this network (for example B_96 or R3A4_48N); repeatable")
    parser.add_argument("--updates", type=int, default=None,
                        help="override every plan's number of updates (a short run for a quick check)")
    parser.add_argument("--report-only", action="store_true", help="train nothing; rewrite the docs and test data")
    parser.add_argument("--no-report", action="store_true", help="train, but leave the docs and test data")
    args = parser.parse_args()

    import catalogue

    plans = catalogue.all_plans()
    unknown = [n for n in args.only if n not in plans]
    if unknown:
        parser.error("unknown network: " + ", ".join(unknown))

    began = time.time()
    if not args.report_only:
        NETWORK_DIR.mkdir(parents=True, exist_ok=True)
        train(args.jobs, args.only or list(plans), args.updates)
        print(f"training took {time.time() - began:.0f} s on {args.jobs} processes", flush=True)

    if not args.no_report:
        results = write_report(args.jobs)
        print(json.dumps({n: round(r["esr"], 5) for n, r in results.items()}))

    print(f"total {time.time() - began:.0f} s", flush=True)


if __name__ == "__main__":
    main()
