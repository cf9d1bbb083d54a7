#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-19; ASan + UBSan; the framework's assertions fatal) in
# build-fuzz and runs each named target (state, preset, network; default all three) on its committed
# seeds and dictionary, with a working corpus in build-fuzz/corpus. Any crash, leak, undefined
# behaviour or failed check fails the run; the input is kept in build-fuzz/artifacts/<target>/.
#   KORVALUNE_FUZZ_SECONDS  time per target (default 60)
#   KORVALUNE_FUZZ_TMPDIR   where the targets' temporary HOME folders go (default: /dev/shm if any)
#   KORVALUNE_FUZZ_FORKS    fuzzing processes per target (default 1; e.g. 6 for a long run), all on
#                           the one working corpus; their logs go to build-fuzz/logs/<target>/
# A long run:  KORVALUNE_FUZZ_SECONDS=36000 KORVALUNE_FUZZ_FORKS=6 bash scripts/fuzz.sh state
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="$root/build-fuzz"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state preset network)

cmake -S "$root" -B "$dir" -G Ninja -DKORVALUNE_BUILD_KIND=fuzz -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19
cmake --build "$dir" --parallel "$jobs" --target "${targets[@]/#/korvalune_fuzz_}"

seconds="${KORVALUNE_FUZZ_SECONDS:-60}"
forks="${KORVALUNE_FUZZ_FORKS:-1}"
symbolizer="$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || ls /usr/bin/llvm-symbolizer-* 2>/dev/null | head -1 || true)"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$symbolizer}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# The targets' temporary HOME folders, in memory where there is a tmpfs: the preset target writes and
# syncs two files per input, which on a disk costs it about a quarter of its executions.
tmp="$dir/tmp"
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp="/dev/shm/korvalune-fuzz-$(id -u)"
export TMPDIR="${KORVALUNE_FUZZ_TMPDIR:-$tmp}"
mkdir -p "$TMPDIR"

for target in "${targets[@]}"; do
    mkdir -p "$dir/corpus/$target" "$dir/artifacts/$target"
    dictionary="$target"
    [ "$target" = preset ] && dictionary=state   # a preset file is a state
    options=(-dict="$root/fuzz/dictionaries/$dictionary.dict" -max_total_time="$seconds" -timeout=30
             -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target/")
    # States and presets of a few MB, from the first input on: their seeds go up to a few hundred
    # KB, and copying parts of them grows them (without -len_control=0 the length would creep up
    # from the largest seed by a few bytes at a time).
    [ "$target" != network ] && options+=(-max_len=4194304 -len_control=0)
    # Several long-lived processes, each reloading what the others add to the corpus. (-fork
    # restarts its jobs and runs every new input again to merge it: up to five times fewer
    # executions of the state and preset targets.) A crash ends its process; the run fails when
    # all are done.
    [ "$forks" -gt 1 ] && options+=(-jobs="$forks" -workers="$forks")
    mkdir -p "$dir/logs/$target"
    echo "== fuzzing $target for $seconds s"
    # New inputs go to the working corpus (first folder); the committed seeds stay as they are.
    (cd "$dir/logs/$target" && "$dir/fuzz/korvalune_fuzz_$target" "${options[@]}" "$dir/corpus/$target" "$root/fuzz/corpus/$target")
done
