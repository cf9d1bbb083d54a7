# The framework's VST3 client, compiled from the installed module with fixes of our own, applied in
# this order:
#
# - cmake/patches/vst3-client-mapping-by-reference.patch: the client's input remapping copied each
#   bus's channel mapping (which owns a std::vector) once per block, so every host process call
#   allocated and freed on the audio thread; a reference does the same work.
# - cmake/patches/vst3-client-long-blocks-in-sub-blocks.patch: a host block longer than the host
#   promised overran the scratch buffers sized by the promise, and a promise of 0 gave buffers of no
#   length; such a block now goes to the processor in sub-blocks, and a promise below 1 keeps the size
#   the processor already has.
#
# The patches are applied at configure time to copies in the build tree: the header, whose folder
# comes first on the client's include path, and the client's translation unit with the files it
# includes by relative path, compiled in place of the installed one. The installed modules stay as
# they are. A patch that no longer applies (another framework version) stops the configure step.

function (korvalune_patch_vst3_client target)
    find_program (PATCH_PROGRAM patch REQUIRED)
    get_target_property (modules juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)

    set (patches
        ${PROJECT_SOURCE_DIR}/cmake/patches/vst3-client-mapping-by-reference.patch
        ${PROJECT_SOURCE_DIR}/cmake/patches/vst3-client-long-blocks-in-sub-blocks.patch)
    set (client juce_audio_plugin_client)
    set (client_unit ${client}/juce_audio_plugin_client_VST3.cpp)
    set (copied
        juce_audio_processors/format_types/juce_VST3Common.h
        ${client_unit}
        ${client}/VST3/juce_VST3_Wrapper.cpp)
    set (patched_root ${CMAKE_BINARY_DIR}/juce-client-patched)

    file (REMOVE_RECURSE ${patched_root})

    foreach (file IN LISTS copied)
        get_filename_component (folder ${patched_root}/${file} DIRECTORY)
        file (MAKE_DIRECTORY ${folder})
        file (COPY_FILE ${modules}/${file} ${patched_root}/${file})
    endforeach()

    # The wrapper includes these as "../utility/...".
    file (COPY ${modules}/${client}/utility DESTINATION ${patched_root}/${client})
    file (GLOB utility_files ${modules}/${client}/utility/*)

    foreach (patch_file IN LISTS patches)
        execute_process (
            COMMAND ${PATCH_PROGRAM} --batch --forward --silent -p1 -i ${patch_file}
            WORKING_DIRECTORY ${patched_root}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if (NOT result EQUAL 0)
            message (FATAL_ERROR "${patch_file} does not apply to the framework in ${modules}:\n${output}")
        endif()
    endforeach()

    list (TRANSFORM copied PREPEND ${modules}/)
    set_property (DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches} ${copied} ${utility_files})
    target_include_directories (${target} BEFORE PRIVATE ${patched_root})

    # The installed translation unit comes in through the framework's client target; only the
    # patched copy is compiled.
    set_source_files_properties (${modules}/${client_unit} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources (${target} PRIVATE ${patched_root}/${client_unit})
endfunction()
