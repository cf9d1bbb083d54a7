#!/usr/bin/env bash
# Builds the test suite with sanitizers and runs it, with HOME in a temporary folder.
#   bash scripts/sanitize.sh [sanitizers [build folder]]   (default: address,undefined in build-san)
# Only the tests are built (no benchmarks, no tools), at -O1 with debug information: quick to
# build, close enough to the Release code, readable reports. Any report fails the test that made it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitizers="${1:-address,undefined}"
dir="${2:-$root/build-san}"

configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
    "-DKORVALUNE_SANITIZE=$sanitizers" -DKORVALUNE_BUILD_TESTS=ON -DKORVALUNE_BUILD_BENCHMARKS=OFF -DKORVALUNE_BUILD_TOOLS=OFF

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
run_tests "$dir"
