# Shared by the build and test scripts.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${KORVALUNE_JOBS:-$(nproc)}"

# configure_and_build <build folder> [cmake arguments...]: Release unless the arguments say
# otherwise; KORVALUNE_WERROR=ON (as CI sets it) makes warnings in the project's code errors.
configure_and_build()
{
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DKORVALUNE_WERROR=${KORVALUNE_WERROR:-OFF}" "$@"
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
