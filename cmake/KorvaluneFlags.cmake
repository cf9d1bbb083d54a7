# Every compile and link flag of the project, for each kind of build. A build folder holds one kind,
# chosen when it is first configured (-DKORVALUNE_BUILD_KIND=<kind>); the scripts choose a kind and
# pass no flags of their own.
#
#   release     -O3, no assertions: the module users get, and the tests, benchmarks and tools that
#               check it (scripts/build.sh, scripts/test.sh)
#   debug       -O0 -g, the framework's assertions on
#   sanitizers  AddressSanitizer and UndefinedBehaviorSanitizer at -O1 -g, the framework's
#               assertions on; the tests only (scripts/sanitize.sh)
#   thread      ThreadSanitizer, optimised as release; the tests only (scripts/thread-check.sh)
#   fuzz        clang: libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer, the
#               framework's assertions fatal; the fuzz targets only (scripts/fuzz.sh)
#
# Any sanitizer report is fatal, so the test or fuzz input that made it fails. The framework's
# own recommended flags (-O3 in Release, -O0 -g in Debug) come with korvalune_juce.
#
# Besides the kind, options for parts of the code, each from one function below: the warnings
# (korvalune_warnings), exact rounding (korvalune_exact_rounding), the vector widths
# (korvalune_vector_options), the plug-in module's link (korvalune_module_link_options), the fuzz
# targets (korvalune_fuzzer_options) and the RealtimeSanitizer runtime
# (korvalune_link_realtime_sanitizer).

set (KORVALUNE_BUILD_KIND release CACHE STRING "Kind of build: release, debug, sanitizers, thread or fuzz")
set_property (CACHE KORVALUNE_BUILD_KIND PROPERTY STRINGS release debug sanitizers thread fuzz)

# Every kind: everything ends up in one plug-in module, so position-independent code with nothing
# exported but the entry points.
set (CMAKE_POSITION_INDEPENDENT_CODE ON)
set (CMAKE_CXX_VISIBILITY_PRESET hidden)
set (CMAKE_C_VISIBILITY_PRESET hidden)
set (CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Per kind: the build type, the sanitizers (KORVALUNE_SANITIZE, read by the folders that leave
# tests out under them) and what is built by default.
set (KORVALUNE_SANITIZE "")
set (builds_checks ON)   # benchmarks and tools
set (builds_tests ON)

if (KORVALUNE_BUILD_KIND STREQUAL "release")
    set (build_type Release)
elseif (KORVALUNE_BUILD_KIND STREQUAL "debug")
    set (build_type Debug)
elseif (KORVALUNE_BUILD_KIND STREQUAL "sanitizers")
    # Close enough to the optimised code, quick to build, readable reports.
    set (build_type RelWithDebInfo)
    set (CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g")
    set (CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g")
    set (KORVALUNE_SANITIZE address,undefined)
    set (builds_checks OFF)
elseif (KORVALUNE_BUILD_KIND STREQUAL "thread")
    set (build_type Release)
    set (KORVALUNE_SANITIZE thread)
    set (builds_checks OFF)
elseif (KORVALUNE_BUILD_KIND STREQUAL "fuzz")
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "The fuzz build needs clang (libFuzzer comes with its runtime): -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_C_COMPILER=clang-19")
    endif()

    set (build_type Release)
    set (builds_checks OFF)
    set (builds_tests OFF)
else()
    message (FATAL_ERROR "Unknown KORVALUNE_BUILD_KIND '${KORVALUNE_BUILD_KIND}': release, debug, sanitizers, thread or fuzz")
endif()

set (CMAKE_BUILD_TYPE ${build_type} CACHE STRING "Build type (set by KORVALUNE_BUILD_KIND)" FORCE)

option (KORVALUNE_BUILD_TESTS "Build the test suite" ${builds_tests})
option (KORVALUNE_BUILD_BENCHMARKS "Build the benchmarks" ${builds_checks})
option (KORVALUNE_BUILD_TOOLS "Build the resource generators" ${builds_checks})
option (KORVALUNE_WERROR "Treat warnings in the project's own code as errors (on in CI)" OFF)

if (KORVALUNE_SANITIZE)
    add_compile_options (-fsanitize=${KORVALUNE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options (-fsanitize=${KORVALUNE_SANITIZE})
endif()

if (KORVALUNE_BUILD_KIND STREQUAL "fuzz")
    # The whole tree, the framework included; the framework's assertions stop the fuzzer at the
    # first broken invariant as well as at the first memory or arithmetic fault.
    add_compile_options (
        -fsanitize=fuzzer-no-link,address,undefined
        "-fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt"
        -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer
        -g
        "SHELL:-include ${PROJECT_SOURCE_DIR}/fuzz/FatalAssertions.h")
    add_link_options (-fsanitize=address,undefined)
endif()

#===================================================================================================
# Warnings for the project's own code (the framework's module code is compiled without them).
add_library (korvalune_warnings INTERFACE)
target_compile_options (korvalune_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
    -Wunused -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wno-missing-field-initializers)

if (KORVALUNE_WERROR)
    target_compile_options (korvalune_warnings INTERFACE -Werror)

    # With sanitizer instrumentation GCC's flow analysis reports "may be used uninitialized" inside
    # the standard library (std::regex's std::function members): kept as a warning there.
    if (KORVALUNE_SANITIZE)
        target_compile_options (korvalune_warnings INTERFACE -Wno-error=maybe-uninitialized)
    endif()
endif()

#===================================================================================================
# Every product and sum rounded on its own (no fused multiply-add), for code whose bits are compared
# with another width of the same operations or with a plain transcription of them.
set (korvalune_exact_rounding_option -ffp-contract=off)

# korvalune_exact_rounding ([TARGETS <target>...] [SOURCES <file of the calling folder>...])
function (korvalune_exact_rounding)
    cmake_parse_arguments (arg "" "" "TARGETS;SOURCES" ${ARGN})

    foreach (target ${arg_TARGETS})
        target_compile_options (${target} PRIVATE ${korvalune_exact_rounding_option})
    endforeach()

    foreach (source ${arg_SOURCES})
        set_property (SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${korvalune_exact_rounding_option})
    endforeach()
endfunction()

# korvalune_vector_options (<width> <result>): the options of a file built for one vector width
# (4, 8 or 16), exact rounding included, so that every width gives the same bits.
function (korvalune_vector_options width result)
    set (options ${korvalune_exact_rounding_option})

    if (width EQUAL 8)
        list (APPEND options -mavx)
    elseif (width EQUAL 16)
        # GCC 12's AVX-512 intrinsics leave their unused pass-through operands undefined, which
        # its -Wuninitialized reports at every inlined call.
        list (APPEND options -mavx512f -Wno-uninitialized)
    endif()

    set (${result} ${options} PARENT_SCOPE)
endfunction()

#===================================================================================================
# korvalune_module_link_options (<target> <version script>)
# A plug-in module: a missing symbol fails the link, not the host; only the entry points the
# version script names are exported, so nothing of ours (template instances included) can bind to
# or replace the host's own symbols.
function (korvalune_module_link_options target version_script)
    target_link_options (${target} PRIVATE -Wl,--no-undefined -Wl,--version-script=${version_script})
    set_property (TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
endfunction()

# korvalune_fuzzer_options (<target>): a libFuzzer target (its main comes from the runtime).
function (korvalune_fuzzer_options target)
    target_link_options (${target} PRIVATE -fsanitize=fuzzer)
endfunction()

# The model text readers of the fuzz build without ASan's fake stack frames
# (stack-use-after-return): nearly every fuzzed text ends in a thrown exception, after which ASan
# sweeps all its fake frames, and that sweep took three quarters of the network target's time.
# Called once models/ is configured.
function (korvalune_fuzz_source_options)
    set_source_files_properties ("${PROJECT_SOURCE_DIR}/models/ModelLoader.cpp" "${PROJECT_SOURCE_DIR}/models/ModelTextReader.cpp"
                                 DIRECTORY "${PROJECT_SOURCE_DIR}/models"
                                 PROPERTIES COMPILE_OPTIONS -fsanitize-address-use-after-return=never)
endfunction()

#===================================================================================================
# RealtimeSanitizer. clang-19's driver has no -fsanitize=realtime, but its runtime (package
# libclang-rt-19-dev) works linked into a g++ program as a whole: it intercepts the allocation, lock
# and blocking calls and checks them inside __rtsan_realtime_enter/exit. Not with another
# sanitizer, which intercepts the same calls.
find_file (KORVALUNE_RTSAN_RUNTIME libclang_rt.rtsan-x86_64.a
    PATHS /usr/lib/llvm-19/lib/clang/19/lib/linux /usr/lib/clang/19/lib/linux
    NO_DEFAULT_PATH)

# korvalune_link_realtime_sanitizer (<target>)
function (korvalune_link_realtime_sanitizer target)
    target_link_libraries (${target} PRIVATE
        -Wl,--whole-archive ${KORVALUNE_RTSAN_RUNTIME} -Wl,--no-whole-archive
        ${CMAKE_DL_LIBS} pthread rt)
endfunction()
