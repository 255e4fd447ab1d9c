# JUCE 7.0.5 from Debian (juce-modules-source), compiled ONCE into the static library ostrel_juce
# that the application, the installer, the VST3 plug-in and the window tests all link.
#
# The pattern is JUCE's own for sharing modules between targets: the modules are linked PRIVATE so
# their sources build here and nowhere else; their include folders and compile definitions are
# re-exported INTERFACE so every consumer sees JUCE exactly as it was compiled. JUCE comes in as
# system headers, so our warnings never fire on it. Position-independent with hidden symbols,
# because the same archive goes into the plug-in's shared object.
#
# Only what the three programs use is compiled: juce_audio_processors brings the GUI modules,
# juce_audio_basics and VST3 hosting (the window tests load the plug-in); juce_audio_devices plays
# the impulse-response preview on the machine's sound output. A module that a later part needs is
# one more line below.

# Debian's package asks for an exact version, so none is given here.
find_package(JUCE CONFIG REQUIRED)

add_library(ostrel_juce STATIC)
target_link_libraries(ostrel_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_devices
    PUBLIC
        juce::juce_recommended_config_flags)
# Debian's JUCE decodes PNG and JPEG with the system's libpng and libjpeg; its juce_add_* functions
# link them to each program, so a library of modules has to ask for them itself.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(ostrel_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

target_compile_definitions(ostrel_juce
    PRIVATE
        # GPL-3.0-or-later, JUCE's open licence: no splash screen (and screenshots stay repeatable).
        JUCE_DISPLAY_SPLASH_SCREEN=0
        # Hosting, for the window tests that load our own plug-in; no other plug-in formats.
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=0
        JUCE_PLUGINHOST_AU=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_ARA=0
        # There never was a VST2 build of the plug-in to replace.
        JUCE_VST3_CAN_REPLACE_VST2=0
        # Off: what we do not use. Web access goes through our own libcurl code.
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_JACK=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        # Tests drive the message loop for a bounded time (MessageManager::runDispatchLoopUntil).
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
    INTERFACE
        $<TARGET_PROPERTY:ostrel_juce,COMPILE_DEFINITIONS>)

target_include_directories(ostrel_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:ostrel_juce,INCLUDE_DIRECTORIES>)

set_target_properties(ostrel_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# ccache: juce_core stamps __DATE__ and __TIME__ into the library (we never read them), which would
# make it miss on every build; and the working folder that -g records would make every fresh clone
# miss. Neither matters for JUCE's objects, so they are cached regardless.
if(CCACHE_PROGRAM)
    set(juce_launcher "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;CCACHE_NOHASHDIR=1;${CCACHE_PROGRAM}")
    set_target_properties(ostrel_juce PROPERTIES
        C_COMPILER_LAUNCHER "${juce_launcher}"
        CXX_COMPILER_LAUNCHER "${juce_launcher}")
endif()

# Our code that goes into the plug-in's shared object as well: hidden symbols, like JUCE's.
function(ostrel_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# A JUCE program of ours from every source file of the calling folder, linked with the views.
function(ostrel_add_juce_program target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;BUNDLE_ID" "" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    juce_add_gui_app(${target}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        VERSION "${PROJECT_VERSION}"
        COMPANY_NAME "Cantorel"
        BUNDLE_ID "${ARG_BUNDLE_ID}")
    target_sources(${target} PRIVATE ${sources})
    target_compile_definitions(${target} PRIVATE OSTREL_VERSION="${PROJECT_VERSION}")
    target_link_libraries(${target} PRIVATE ostrel_ui ostrel_warnings)
endfunction()
