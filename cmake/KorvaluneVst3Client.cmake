# The framework's VST3 client, compiled from the installed module with one fix of our own.
#
# The client's input remapping copied each bus's channel mapping (which owns a std::vector) once per
# block, so every host process call allocated and freed on the audio thread;
# cmake/patches/vst3-client-mapping-by-reference.patch takes a reference instead. The patch is applied
# at configure time to a copy of the header in the build tree, whose folder comes first on the
# client's include path: only the client's translation unit sees it, the installed module stays as it
# is. A patch that no longer applies (another framework version) stops the configure step.

function (korvalune_patch_vst3_client target)
    find_program (PATCH_PROGRAM patch REQUIRED)
    get_target_property (modules juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)

    set (header juce_audio_processors/format_types/juce_VST3Common.h)
    set (patch_file ${PROJECT_SOURCE_DIR}/cmake/patches/vst3-client-mapping-by-reference.patch)
    set (patched_root ${CMAKE_BINARY_DIR}/juce-client-patched)

    file (REMOVE_RECURSE ${patched_root})
    file (MAKE_DIRECTORY ${patched_root}/juce_audio_processors/format_types)
    file (COPY_FILE ${modules}/${header} ${patched_root}/${header})
    execute_process (
        COMMAND ${PATCH_PROGRAM} --batch --forward --silent -p1 -i ${patch_file}
        WORKING_DIRECTORY ${patched_root}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${patch_file} does not apply to ${modules}/${header}:\n${output}")
    endif()

    set_property (DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_file} ${modules}/${header})
    target_include_directories (${target} BEFORE PRIVATE ${patched_root})
endfunction()
