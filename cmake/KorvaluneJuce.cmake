# JUCE compiled once, as one static library that the plug-in, the tests, the benchmarks and the
# tools all link. Its configuration is the plug-in's, so every user sees the same module code.

add_library (korvalune_juce STATIC)

target_link_libraries (korvalune_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions (korvalune_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1       # the preset file choosers run synchronously
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_PLUGINHOST_VST3=1             # the tests host the built module; the wrapper then uses the SDK headers only
        JUCE_STRICT_REFCOUNTEDPOINTER=1
    INTERFACE
        $<TARGET_PROPERTY:korvalune_juce,COMPILE_DEFINITIONS>)

target_include_directories (korvalune_juce
    SYSTEM INTERFACE
        $<TARGET_PROPERTY:korvalune_juce,INCLUDE_DIRECTORIES>)

# Debian's JUCE carries no zlib, png or jpeg of its own.
find_package (ZLIB REQUIRED)
target_link_libraries (korvalune_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS ZLIB::ZLIB)
