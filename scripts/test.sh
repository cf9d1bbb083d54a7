#!/usr/bin/env bash
# Builds everything and runs the test suite, with HOME in a temporary folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$root/scripts/setup.sh"
# KORVALUNE_REQUIRE_REALTIME_SANITIZER=ON (as CI sets it) fails the configure when the real-time
# test cannot be built; otherwise it is reported as not run.
configure_and_build "$root/build-tests" release -DKORVALUNE_BUILD_TESTS=ON -DKORVALUNE_BUILD_BENCHMARKS=ON -DKORVALUNE_BUILD_TOOLS=ON \
    "-DKORVALUNE_REQUIRE_REALTIME_SANITIZER=${KORVALUNE_REQUIRE_REALTIME_SANITIZER:-OFF}"
run_tests "$root/build-tests" "$@"
