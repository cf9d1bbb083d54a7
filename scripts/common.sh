# Shared by the build and test scripts.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${KORVALUNE_JOBS:-$(nproc)}"

# configure_and_build <build folder> <kind> [cmake arguments...]: a build folder of one kind
# (release, debug, sanitizers, thread, fuzz; the flags of each are in cmake/KorvaluneFlags.cmake);
# KORVALUNE_WERROR=ON (as CI sets it) makes warnings in the project's code errors.
configure_and_build()
{
    local dir="$1" kind="$2"; shift 2
    cmake -S "$root" -B "$dir" -G Ninja "-DKORVALUNE_BUILD_KIND=$kind" "-DKORVALUNE_WERROR=${KORVALUNE_WERROR:-OFF}" "$@"
    cmake --build "$dir" --parallel "$jobs"
}

# run_tests <build folder> [ctest arguments...]: the suite with HOME in a temporary folder.
run_tests()
{
    local dir="$1"; shift
    local home status=0
    home="$(mktemp -d)"
    HOME="$home" ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@" || status=$?
    rm -rf "$home"
    return "$status"
}
