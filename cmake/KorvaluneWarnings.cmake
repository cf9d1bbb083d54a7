# Warnings for the project's own code (JUCE's module code is compiled without them).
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
