#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format (Debian's, with the root's
# .clang-format) makes of it, and names the files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$root"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --version
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted as .clang-format says"
