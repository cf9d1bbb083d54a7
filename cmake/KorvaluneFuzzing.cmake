# The libFuzzer build: the whole tree (the framework included) with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the framework's assertions compiled in and fatal, so that a
# fuzzer stops at the first broken invariant as well as at the first memory or arithmetic fault.
# Needs clang (libFuzzer comes with its runtime); use a build folder of its own.

if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "KORVALUNE_BUILD_FUZZERS needs clang, e.g. -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_C_COMPILER=clang-19")
endif()

add_compile_options (
    -fsanitize=fuzzer-no-link,address,undefined
    "-fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt"
    -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer
    -g
    "SHELL:-include ${PROJECT_SOURCE_DIR}/fuzz/FatalAssertions.h")
add_link_options (-fsanitize=address,undefined)
