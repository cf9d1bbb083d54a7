#!/usr/bin/env bash
# Builds the concurrency test with ThreadSanitizer in build-tsan (only what it needs) and runs it:
# the block callback, host state calls, automation and presets on four threads at once. Any data
# race fails the run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="$root/build-tsan"
cmake -S "$root" -B "$dir" -G Ninja -DKORVALUNE_BUILD_KIND=thread
cmake --build "$dir" --parallel "$jobs" --target ConcurrentUseTest

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" ctest --test-dir "$dir" --output-on-failure -R '^ConcurrentUse\.'
