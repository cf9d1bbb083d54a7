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

# korvalune_add_desktop_test (<name> SOURCES <files...> [LIBRARIES <targets...>])
# A GoogleTest executable that needs a desktop: CTest runs the whole suite as one test on a virtual
# X display of its own (xvfb-run, from Debian's xvfb), large enough for the window at full size.
find_program (XVFB_RUN xvfb-run)
function (korvalune_add_desktop_test name)
    cmake_parse_arguments (arg "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable (${name} ${arg_SOURCES})
    target_link_libraries (${name} PRIVATE korvalune_test_main korvalune_test_desktop korvalune_warnings ${arg_LIBRARIES})

    if (XVFB_RUN)
        add_test (NAME ${name} COMMAND ${XVFB_RUN} --auto-servernum "--server-args=-screen 0 1600x1400x24" $<TARGET_FILE:${name}>)
    else()
        # Missing, it fails rather than passes unseen: scripts/setup.sh installs it.
        add_test (NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run is missing: install xvfb and xauth")
        set_tests_properties (${name} PROPERTIES WILL_FAIL TRUE)
    endif()

    set_tests_properties (${name} PROPERTIES ENVIRONMENT "KORVALUNE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" TIMEOUT 600)
endfunction()
