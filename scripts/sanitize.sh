#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer (the sanitizers kind of
# build: at -O1 with debug information, only the tests) and runs it, with HOME in a temporary
# folder. Any report fails the test that made it.
#   bash scripts/sanitize.sh [build folder]   (default: build-san)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="${1:-$root/build-san}"
configure_and_build "$dir" sanitizers

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
run_tests "$dir"
