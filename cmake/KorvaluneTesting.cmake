find_package (GTest REQUIRED)
include (GoogleTest)

# korvalune_add_test (<name> SOURCES <files...> [LIBRARIES <targets...>])
# A GoogleTest executable with the shared main (JUCE initialised, HOME in a fresh temporary folder),
# registered with CTest test by test.
function (korvalune_add_test name)
    cmake_parse_arguments (arg "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable (${name} ${arg_SOURCES})
    target_link_libraries (${name} PRIVATE korvalune_test_main korvalune_warnings ${arg_LIBRARIES})
    gtest_discover_tests (${name}
        DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "KORVALUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
