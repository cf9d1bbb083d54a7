#!/usr/bin/env bash
# Builds everything and runs the test suite, with HOME in a temporary folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$root/scripts/setup.sh"
configure_and_build "$root/build-tests" -DKORVALUNE_BUILD_TESTS=ON -DKORVALUNE_BUILD_BENCHMARKS=ON -DKORVALUNE_BUILD_TOOLS=ON
run_tests "$root/build-tests" "$@"
